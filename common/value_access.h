// Reading and writing a named value either in a name=value list or in the settings store's
// current key, so the same code serves profile files and settings. When both are given the
// list wins; with neither, reads give false, 0 or leave the text unchanged and writes do
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings_store.h"
#include "common/value_list.h"

namespace lumbrisk {

// The name of entry `number` of a numbered family of values: the stem followed by the number
// in decimal ("Width3", "OverlayText1").
inline std::string NumberedName(std::string_view stem, int64_t number)
{
    return std::string(stem) + std::to_string(number);
}

// From a list: the value's text as a decimal integer, true when its low 8 bits are not 0; the
// default when the value is absent or empty. Throws EConvertError when the text is not a
// decimal integer. From the store: ReadBool.
bool ReadBoolValue(const TSettingsStore* store, const TValueList* list, std::string_view name, bool defaultValue);

// From a list: the value's text as a decimal integer; the default when absent or empty.
// Throws EConvertError when the text is not a decimal integer. From the store: ReadInteger.
int32_t ReadIntValue(const TSettingsStore* store, const TValueList* list, std::string_view name, int32_t defaultValue);

// Sets `value` from a list (the default when the value is absent or empty) or from the store
// (ReadString); with neither, `value` keeps what it held.
void ReadStrValue(const TSettingsStore* store, const TValueList* list, std::string_view name,
                  std::string_view defaultValue, std::string& value);

// In a list: "1" or "0", the decimal text, or the text (an empty text deletes the line). In
// the store: WriteBool, WriteInteger, WriteString (ESettingsStore with no open key).
void WriteBoolValue(TSettingsStore* store, TValueList* list, std::string_view name, bool value);
void WriteIntValue(TSettingsStore* store, TValueList* list, std::string_view name, int32_t value);
void WriteStrValue(TSettingsStore* store, TValueList* list, std::string_view name, std::string_view value);

}  // namespace lumbrisk
