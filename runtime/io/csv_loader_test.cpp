#include "runtime/io/csv_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/io/memory_stream.h"

namespace qon {
namespace {

using Table = SortedMap<String, String>;

void Load(std::string text, Table& table) {
  MemoryStream stream(text.data(), static_cast<uint32_t>(text.size()), false);
  EXPECT_EQ(ReadCsvKeyValues(&stream, table), 0);
}

std::string Value(Table& table, const char* key) {
  String* value = table.FindValue(String(key));
  return value != nullptr ? value->CStr() : "<absent>";
}

TEST(CsvLoader, ReadsKeyValueLines) {
  Table table;
  Load("Verb_2,give\r\nVerb_3,open\r\n", table);
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(Value(table, "Verb_2"), "give");
  EXPECT_EQ(Value(table, "verb_3"), "open");  // keys are found by name hash

  Table unterminated;
  Load("Verb_2,give\r\nVerb_3,open", unterminated);
  EXPECT_EQ(unterminated.Count(), 1u);
  EXPECT_EQ(Value(unterminated, "Verb_3"), "<absent>");
}

TEST(CsvLoader, FieldsAndLinesThatAddNothing) {
  Table table;
  Load("\"k\"\"q\",\"a\"\"b\"\n"
       "\"Key\",val\n"
       "nocomma\n"
       "keyonly,\n"
       "   \n"
       "VERB_2,first\n"
       "Verb_2,second\n"
       "spaced , v w ,ignored\n"
       "\"quoted\"junk,x\n",
       table);
  EXPECT_EQ(Value(table, "k\"q"), "a\"b");
  EXPECT_EQ(Value(table, "Key"), "val");
  EXPECT_EQ(Value(table, "nocomma"), "<absent>");
  EXPECT_EQ(Value(table, "keyonly"), "<absent>");
  EXPECT_EQ(Value(table, "verb_2"), "second");  // a later line replaces the value
  EXPECT_EQ(Value(table, "spaced "), " v w ");  // white space in fields is kept
  EXPECT_EQ(Value(table, "quoted"), "x");        // what follows a closing quote is dropped
  EXPECT_EQ(table.Count(), 5u);
}

TEST(CsvLoader, LongLinesAreSplitAndFieldsCut) {
  Table table;
  // 20 characters: the first 15 form one line, characters 17-20 the next.
  Load("abcdefghij,lmnoXYZW\n", table);
  EXPECT_EQ(Value(table, "abcdefghij"), "lmno");
  EXPECT_EQ(table.Count(), 1u);  // "YZW" has no comma

  // A CR ends its line and takes the character after it, whatever it is.
  Table cr;
  Load("a,1\rXb,2\n", cr);
  EXPECT_EQ(Value(cr, "a"), "1");
  EXPECT_EQ(Value(cr, "b"), "2");  // the X went with the CR
  EXPECT_EQ(Value(cr, "Xb"), "<absent>");
  EXPECT_EQ(cr.Count(), 2u);
}

}  // namespace
}  // namespace qon
