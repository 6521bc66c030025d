// Tables of cases in the host tests. Each table is a `struct SomethingCase`
// whose first member is `const char* name`, a test class deriving from its
// fixture and testing::WithParamInterface<SomethingCase>, one TEST_P, and
//   INSTANTIATE_TEST_SUITE_P(Group, SomethingTest, testing::Values(...), CaseName());
// so that every case runs, passes or fails under its own name; a PrintTo
// that prints the name keeps a failure's message short.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each case of a table after its `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    return param.param.name;
  }
};
