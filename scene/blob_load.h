#pragma once
// Loading a remastered data file: read whole, then validated before any
// reader sees it. The load callbacks of every blob type go through here.

#include <cstdint>
#include <string>

#include "scene/blob_checker.h"
#include "scene/blob_schema.h"

namespace qon {
class ResourceBlob;
class ResourceLoadContext;
}  // namespace qon

namespace blob {

// A format's whole validation pass (a table walk, or code for formats the
// table cannot say).
using Validator = bool (*)(Checker& checker);

// True when the bytes are a well-formed block of the format; else false with
// "<file>: <field> at byte <n>: <what>" in error.
bool ValidateBytes(const uint8_t* data, uint32_t size, const char* file, const RecordSpec& header, std::string* error);
bool ValidateBytes(const uint8_t* data, uint32_t size, const char* file, Validator validator, std::string* error);

// A name read from a file, as a message may show it: bytes outside printable
// ASCII (and the backslash) as \xNN, for a name that damage has garbled.
std::string Printable(const std::string& text);

// Why a file is at fault for a texture it names that could not be had, in
// the words its load reports: an empty name, a texture that is not there, or
// one that is there but does not decode.
std::string DescribeUnusablePicture(const std::string& texture);

// The checker's message without the file's name it begins with, for a
// message that names the file on its own.
std::string WithoutFileName(const std::string& error, const char* file);

// Reads the named file whole through the load context (a loader job yields
// while the read runs) and validates it. Null, with a debug message naming the
// file and the field, when the file is missing, short or malformed; a file
// there but short or malformed is reported to the context as its fault.
qon::ResourceBlob* LoadBlob(const char* name, qon::ResourceLoadContext* context, const RecordSpec& header);
qon::ResourceBlob* LoadBlob(const char* name, qon::ResourceLoadContext* context, Validator validator);

}  // namespace blob
