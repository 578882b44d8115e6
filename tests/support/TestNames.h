#pragma once

// Names of parameterised tests, made from the cases' own names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace tevratest {

// `name` as GoogleTest takes it: every character but a letter or a digit
// becomes '_'.
inline std::string testNameOf(std::string name) {
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) == 0; }, '_');
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases with a `name`.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return testNameOf(info.param.name);
    }
};

}  // namespace tevratest
