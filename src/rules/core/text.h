// Text helpers of the placement rules. Program texts are Unicode (UTF-32), so a position is a
// character, counted from 1 as the set-file format and the matcher count them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

using Text = std::u32string;

namespace text {

// UTF-8 <-> program text. Bytes that are not valid UTF-8 become U+FFFD, one per bad byte.
Text FromUtf8(std::string_view utf8);
std::string ToUtf8(const Text& text);
bool IsValidUtf8(std::string_view bytes);

// Bytes of a text file: UTF-8 (without a leading byte-order mark) when they are valid UTF-8,
// else code page 932 (files written on Windows). Undecodable bytes of a code page 932 file
// become U+FFFD.
Text DecodeFileBytes(std::string_view bytes);
// As DecodeFileBytes, decoding only the first `decodeBytes` bytes; the encoding is chosen from all
// of them.
Text DecodeFileBytes(std::string_view bytes, std::size_t decodeBytes);
// One line of a text file whose lines may come from different editors: UTF-8 when its bytes are
// valid UTF-8, else code page 932, so that one line of another origin leaves the others readable.
Text DecodeLine(std::string_view bytes);
// Code page 932 whatever the bytes are; undecodable bytes become U+FFFD.
Text DecodeCodePage932(std::string_view bytes);

// The longest leading part of `utf8` that fits in `maxBytes` bytes without cutting a character.
std::string_view Utf8Prefix(std::string_view utf8, std::size_t maxBytes);

// T contains Q: Q occurs in T as an unbroken run. An empty Q is contained in every non-empty T;
// nothing is contained in an empty T.
bool Contains(std::u32string_view t, std::u32string_view q);
// As Contains, counting only occurrences that begin at character `from` (1-based) or later.
bool ContainsFrom(std::u32string_view t, std::u32string_view q, std::size_t from);

// Removes leading and trailing space characters (U+0020) and nothing else.
Text Trim(const Text& t);
// The same part of `t`, without a copy.
std::u32string_view TrimmedView(std::u32string_view t);

// A window title (outside input) made fit to be entry text: line breaks and the other control
// characters (C0, DEL, U+0085, U+2028, U+2029) become one space each, so that an entry stays one
// line of its set file.
Text FlattenControls(const Text& t);
// Whether FlattenControls would change `t`.
bool HasControls(std::u32string_view t);
// Another program's text (a window's title or class name) as the main window shows it: flattened
// as FlattenControls does, so that it stays on one line, and each bidirectional formatting
// character (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) shown as U+FFFD, so that
// nothing in it reverses or reorders what is shown.
Text ShownForeignText(const Text& t);
// Only the line breaks (CR, LF, VT, FF, U+0085, U+2028, U+2029) become spaces: what the set-file
// writer does to every entry, whatever put it into the list.
Text FlattenLineBreaks(const Text& t);

// Reads a number the way the program reads a place field or a profile number: blanks are
// skipped, an optional sign, digits with an optional fraction; reading stops at the first
// character that cannot continue the number. A text that does not begin with a number reads 0.
double ReadNumber(const Text& t);
double ReadNumber(std::string_view utf8);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);
// RoundHalfEven clamped into a signed 32-bit value.
std::int32_t RoundToInt32(double value);

// Last four characters of "0000" followed by the decimal number: 5 -> "0005", 12345 -> "2345",
// -4 -> "00-4".
Text FourDigits(long long value);

}  // namespace text
}  // namespace tarvik
