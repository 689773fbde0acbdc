#pragma once
// The few interface texts the program carries itself, in English: what the
// fatal box and the least message box must say when the localization tables
// are missing or lack the key. Everything else comes from the tables.

// The built-in English text of a key (ASCII case ignored, as the tables'
// lookup does); null when the program carries none for it.
const char* GetBuiltInText(const char* key);

// The text of a key from the tables, or its built-in English text when the
// tables gave back the key itself (no such key, or no tables); any other key
// comes back unchanged. `looked` is what the tables' lookup returned for key.
const char* TextOrBuiltIn(const char* key, const char* looked);
