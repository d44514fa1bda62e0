// Rules for login names and passwords, and the generated ones of quick registration. The client's
// boxes take at most 16 characters on the web-address keyboard, so both stay within printable ASCII.
#pragma once
#include <string>
#include <string_view>

namespace kav::server {

// 4 to 16 characters: letters, digits and '_'.
bool validUserName(std::string_view name);
// 6 to 16 printable ASCII characters without spaces.
bool validPassword(std::string_view password);
// A generated login name ("kav" and seven digits); the caller checks that it is free.
std::string generatedUserName();
// A generated password of ten letters and digits (no look-alikes such as 0/O or 1/l).
std::string generatedPassword();

} // namespace kav::server
