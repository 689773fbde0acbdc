#pragma once
// One line of a readable data source split into words and key=value pairs.
// Shared by the classic and the Zindle data builders, whose sources use the
// same line syntax.

#include <string>
#include <vector>

namespace source_tokens {

struct Token {
  std::string key;    // empty for a bare word
  std::string value;
  bool quoted = false;
};

// Values may be "quoted" with \\, \", \n and \xNN escapes; '#' outside quotes
// starts a comment. False with `error` set for a quote left open.
bool TokenizeLine(const std::string& line, std::vector<Token>* tokens, std::string* error);

}  // namespace source_tokens
