#pragma once

#include <cctype>
#include <gtest/gtest.h>
#include <string>

// A table row's name as GoogleTest allows it: the case's own name with every
// character that is not a letter or digit as '_'.
struct CaseName {
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};
