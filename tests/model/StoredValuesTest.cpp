/*
 * Checks the readers that turn an INI store's values into an optional bool, number, text or byte
 * array, yielding nullopt when the value cannot be read as that type, and keepUnreadable, which
 * copies a value that fails a check to the first free side key instead of losing it.
 */
#include "model/StoredValues.h"

#include <gtest/gtest.h>

#include "IniFile.h"

namespace sketchloom {
namespace {

using testing::IniFile;

// Values as a hand-written INI file gives them back.
TEST(StoredValuesTest, ReadsTypedValuesAndTheirIniText) {
  // Mixed-case booleans, junk, an empty value, exponent notation, nan and inf, a quoted comma
  // decimal, an unquoted comma list and a @ByteArray value cover each reader's edges.
  IniFile ini(
      "[General]\n"
      "yes=true\nno=FALSE\none=1\nzero=0\njunk=junk\nempty=\n"
      "number=0.6\nnegative=-2e3\nnan=nan\ninf=inf\ncomma=\"0,6\"\nlist=a,b\n"
      "bytes=@ByteArray(abc)\n");
  auto settings = ini.open();
  auto v = [&](const char* key) { return settings->value(QLatin1String(key)); };

  EXPECT_EQ(storedBool(v("yes")), true);
  EXPECT_EQ(storedBool(v("no")), false);
  EXPECT_EQ(storedBool(v("one")), true);
  EXPECT_EQ(storedBool(v("zero")), false);
  EXPECT_EQ(storedBool(v("junk")), std::nullopt);
  EXPECT_EQ(storedBool(v("empty")), std::nullopt);
  EXPECT_EQ(storedBool(v("number")), std::nullopt);
  EXPECT_EQ(storedBool(v("missing")), std::nullopt);
  EXPECT_EQ(storedBool(QVariant(true)), true);
  EXPECT_EQ(storedBool(QVariant(2)), std::nullopt);

  EXPECT_EQ(storedNumber(v("number")), 0.6);
  EXPECT_EQ(storedNumber(v("negative")), -2000);
  EXPECT_EQ(storedNumber(v("one")), 1);
  // Non-finite numbers are refused, as is "0,6" with a comma for a decimal point.
  EXPECT_EQ(storedNumber(v("nan")), std::nullopt);
  EXPECT_EQ(storedNumber(v("inf")), std::nullopt);
  EXPECT_EQ(storedNumber(v("comma")), std::nullopt);
  EXPECT_EQ(storedNumber(v("yes")), std::nullopt);
  EXPECT_EQ(storedNumber(v("bytes")), std::nullopt);
  EXPECT_EQ(storedNumber(QVariant(0.25)), 0.25);

  EXPECT_EQ(storedText(v("junk")), QStringLiteral("junk"));
  EXPECT_EQ(storedText(v("empty")), QString());
  // The unquoted a,b comes back from the store as a list, which is neither text nor data.
  EXPECT_EQ(storedText(v("list")), std::nullopt);
  EXPECT_EQ(storedText(v("bytes")), std::nullopt);

  EXPECT_EQ(storedData(v("bytes")), QByteArray("abc"));
  EXPECT_EQ(storedData(v("junk")), QByteArray("junk"));
  EXPECT_EQ(storedData(v("list")), std::nullopt);
}

TEST(StoredValuesTest, UnreadableValueIsKeptUnderTheFirstFreeSideKey) {
  IniFile ini("[General]\nlist=broken\nlist.unreadable=older\n");
  auto settings = ini.open();
  const auto never = [](const QVariant&) { return false; };
  const auto always = [](const QVariant&) { return true; };

  // When the check accepts the value nothing is copied.
  keepUnreadable(*settings, QStringLiteral("list"), always);
  EXPECT_FALSE(settings->contains(QStringLiteral("list.unreadable.2")));

  keepUnreadable(*settings, QStringLiteral("list"), never);
  EXPECT_EQ(settings->value(QStringLiteral("list.unreadable")).toString(), "older");
  // "list.unreadable" is taken by an older value, so the broken one goes to the next free key,
  // with suffix .2.
  EXPECT_EQ(settings->value(QStringLiteral("list.unreadable.2")).toString(), "broken");

  // Keeping the same value again adds nothing.
  keepUnreadable(*settings, QStringLiteral("list"), never);
  // A value already kept under a side key is not copied a second time.
  EXPECT_FALSE(settings->contains(QStringLiteral("list.unreadable.3")));

  // Nothing stored: nothing to keep.
  keepUnreadable(*settings, QStringLiteral("other"), never);
  EXPECT_FALSE(settings->contains(QStringLiteral("other.unreadable")));
}

}  // namespace
}  // namespace sketchloom
