/*
 * Checks that RunGuarded returns true when a handler returns, and otherwise hands one text about
 * whatever was thrown to a report callback and returns false. No exception reaches the caller, not
 * even one from the report.
 */
#include "windows/guarded.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/user_error.h"

namespace spotwright {
namespace {

TEST(Guarded, WhatAHandlerThrowsIsReportedWithItsTextAndGoesNoFurther) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the handlers below capture nothing.
    void (*handle)();
    const char* reported;
  };
  const Case cases[] = {
      {"user error", [] { throw UserError("The settings could not be saved."); },
       "The settings could not be saved."},
      {"library error", [] { throw std::out_of_range("map::at"); }, "map::at"},
      {"no memory", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"not an exception", [] { throw 42; }, kUnexpectedErrorText},
      {"empty text", [] { throw std::runtime_error(""); }, kUnexpectedErrorText},
  };
  for (const Case& c : cases) {
    // Starts without a value, so a report that was never made differs from one with an empty text.
    std::optional<std::string> reported;
    EXPECT_FALSE(RunGuarded(c.handle, [&](const std::string& text) { reported = text; })) << c.name;
    EXPECT_EQ(reported, c.reported) << c.name;
  }
}

TEST(Guarded, AHandlerThatReturnsIsNotReported) {
  bool ran = false;
  bool reported = false;
  EXPECT_TRUE(RunGuarded([&] { ran = true; }, [&](const std::string&) { reported = true; }));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(reported);
}

// If the second exception got out of RunGuarded, it would fail this test.
TEST(Guarded, AReportThatThrowsIsDropped) {
  EXPECT_FALSE(RunGuarded([] { throw UserError("first"); },
                          [](const std::string&) { throw std::runtime_error("second"); }));
}

}  // namespace
}  // namespace spotwright
