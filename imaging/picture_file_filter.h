// The file filter of the picture dialogs, built from the reader table so that every format a
// reader knows can be chosen and none is listed by hand.
#pragma once

#include <string>

namespace lumbrisk {

// An open-dialog filter text (pairs of a description and a ";"-separated pattern list, all
// separated by "|"): first "All pictures" with the patterns of every reader in reader-table
// order, then one pair per reader with its format name, then "All files" with "*".
std::string PictureOpenFilter();

}  // namespace lumbrisk
