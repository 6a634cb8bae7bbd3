#pragma once
// Text is a byte string in the ANSI code page (GBK on the systems the program
// was made for), or in the code page a sender's code comes in: codes, the
// settings file's values, paths.  No conversion is made on the way.
//
// UiText is what the program itself says on screen: its labels, menus,
// boxes and tips, in UTF-16 for the wide functions, the same on any Windows.
// The two are separate types, so that neither is handed on as the other.
#include <string>
#include <string_view>
#include <vector>

using Text = std::string;
using TextArray = std::vector<Text>;  // element 1 of the design is index 0 here

using UiText = std::wstring;

// A file's path in UTF-16, for the wide file functions: any folder's name,
// on any Windows, whatever its ANSI code page holds.
using WidePath = std::wstring;
using UiTextView = std::wstring_view;
