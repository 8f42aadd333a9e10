/*
 * Each name is an inline constexpr array, so every file that includes this header shares one
 * definition, and it passes as the const char* that the XmlNode readers take. Every name is ASCII,
 * so FindAttribute compares it without converting from CP932.
 */
#pragma once

// Attribute and element names that many readers share, spelled as the data
// files spell them; each constant is named after its text.
namespace vorn2::AttrNames {

// Each name starts with a letter and has only letters, so SelectNode treats it as a plain name and
// walks the direct children instead of evaluating XPath.
inline constexpr char lev[] = "lev";
inline constexpr char hp[] = "hp";
inline constexpr char mp[] = "mp";
inline constexpr char atc[] = "atc";
inline constexpr char def[] = "def";
inline constexpr char mag[] = "mag";
inline constexpr char spd[] = "spd";
inline constexpr char mov[] = "mov";
inline constexpr char name[] = "name";
inline constexpr char job[] = "job";
inline constexpr char pason[] = "pason";
inline constexpr char kill[] = "kill";
inline constexpr char wep[] = "wep";
inline constexpr char body[] = "body";
inline constexpr char acs[] = "acs";
inline constexpr char x[] = "x";
inline constexpr char y[] = "y";
inline constexpr char z[] = "z";
inline constexpr char w[] = "w";
inline constexpr char h[] = "h";
inline constexpr char px[] = "px";
inline constexpr char py[] = "py";
inline constexpr char a[] = "a";
inline constexpr char dir[] = "dir";
inline constexpr char on[] = "on";
inline constexpr char off[] = "off";
inline constexpr char flg[] = "flg";
inline constexpr char unflg[] = "unflg";
inline constexpr char id[] = "id";
inline constexpr char msg[] = "msg";
inline constexpr char str[] = "str";
inline constexpr char help[] = "help";
inline constexpr char type[] = "type";
inline constexpr char army[] = "army";
inline constexpr char form[] = "form";
inline constexpr char parampos[] = "parampos";
inline constexpr char no[] = "no";
// Capitalised names must match as written. Both element selection and attribute lookup compare
// bytes exactly, so "member" would find nothing.
inline constexpr char Member[] = "Member";
inline constexpr char Plane[] = "Plane";
inline constexpr char File[] = "File";
inline constexpr char path[] = "path";
inline constexpr char src[] = "src";
inline constexpr char pow[] = "pow";
inline constexpr char count[] = "count";
inline constexpr char range[] = "range";

} // namespace vorn2::AttrNames
