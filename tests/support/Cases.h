#pragma once

#include <gtest/gtest.h>

#include <string>

namespace ovra::test
{

/** Names the rows of a table of cases by their position, for INSTANTIATE_TEST_SUITE_P. */
struct ByIndex
{
    template <typename Case>
    std::string operator() (const ::testing::TestParamInfo<Case>& row) const
    {
        return "case" + std::to_string (row.index);
    }
};

} // namespace ovra::test
