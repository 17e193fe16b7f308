// Which texts an INI file store may hand to WritePrivateProfileStringA.
#pragma once

// False for a section, key or value that would not read back as written: a
// line break would start a line of its own, "]" would end the section name
// early, and a key with "=" or starting like a comment or a section header is
// another kind of line. Null section, key or value keep their profile meanings
// and pass. Windows itself writes such texts as they are; the store refuses
// them. Values that only read back changed are written: the profile
// functions give them back without surrounding blanks, without one pair of
// quotes around the whole value, and cut to the store's read buffer.
bool ProfileTextReadsBack(const char* section, const char* key, const char* value);
