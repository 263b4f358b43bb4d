/*
 * Reads and writes one named value either in a value list or in the settings store; when both are
 * given, the list is used. Lists hold text: booleans are written as "1" and "0", and integers are
 * written through DecimalText.
 */
#include "common/value_access.h"

#include "common/decimal_text.h"

namespace lumbrisk {

bool ReadBoolValue(const TSettingsStore* store, const TValueList* list, std::string_view name, bool defaultValue)
{
    if (list != nullptr) {
        const std::string text = list->Value(name);
        // An empty list value cannot be told apart from an absent one; both give the default.
        if (text.empty())
            return defaultValue;
        // A list boolean is a byte: only the low 8 bits of the number count ("256" is false).
        return (static_cast<uint32_t>(DecimalIntegerOrThrow(text)) & 0xFFu) != 0;
    }
    return store != nullptr && store->ReadBool(name, defaultValue);
}

int32_t ReadIntValue(const TSettingsStore* store, const TValueList* list, std::string_view name, int32_t defaultValue)
{
    if (list != nullptr) {
        const std::string text = list->Value(name);
        // Unlike the store, a list value that is not a decimal integer is not replaced by the
        // default; it goes to DecimalIntegerOrThrow as it is.
        return text.empty() ? defaultValue : DecimalIntegerOrThrow(text);
    }
    return store != nullptr ? store->ReadInteger(name, defaultValue) : 0;
}

void ReadStrValue(const TSettingsStore* store, const TValueList* list, std::string_view name,
                  std::string_view defaultValue, std::string& value)
{
    if (list != nullptr) {
        std::string text = list->Value(name);
        // The list text is moved into the caller's string. With neither a list nor a store, value
        // is left as it was.
        value = text.empty() ? std::string(defaultValue) : std::move(text);
    } else if (store != nullptr) {
        value = store->ReadString(name, defaultValue);
    }
}

void WriteBoolValue(TSettingsStore* store, TValueList* list, std::string_view name, bool value)
{
    if (list != nullptr)
        list->SetValue(name, value ? "1" : "0");
    else if (store != nullptr)
        store->WriteBool(name, value);
}

void WriteIntValue(TSettingsStore* store, TValueList* list, std::string_view name, int32_t value)
{
    if (list != nullptr)
        list->SetValue(name, DecimalText(value));
    else if (store != nullptr)
        store->WriteInteger(name, value);
}

void WriteStrValue(TSettingsStore* store, TValueList* list, std::string_view name, std::string_view value)
{
    if (list != nullptr)
        list->SetValue(name, value);
    else if (store != nullptr)
        store->WriteString(name, value);
}

}  // namespace lumbrisk
