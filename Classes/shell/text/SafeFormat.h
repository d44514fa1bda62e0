// Filling texts from the data and language files that carry printf-like placeholders. Only
// integer conversions (%d, %i with flags, width and precision) take numbers and plain %s takes
// strings, each in order; "%%" gives "%"; any other '%' sequence stays as literal text.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The text with its placeholders filled; a placeholder without a value left stays literal.
std::string SafeFormat(std::string_view format, std::span<const long long> numbers,
                       std::span<const std::string_view> strings = {});
// The same with the values written in place: SafeFormat(text, {level}) or SafeFormat(text, {n}, {name}).
std::string SafeFormat(std::string_view format, std::initializer_list<long long> numbers,
                       std::initializer_list<std::string_view> strings = {});
// The same for a text that may be null (a missing text gives "").
std::string SafeFormat(const char* format, std::initializer_list<long long> numbers,
                       std::initializer_list<std::string_view> strings = {});
