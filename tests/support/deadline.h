#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace tarvok::testing {

// Runs the check in a child process that SIGALRM ends after the seconds: a read that would wait for
// good (a FIFO opened without a writer) fails the test at once instead of hanging it. The check
// returns whether it held. The child is a fork of the test (gtest's "fast" style), so it sees the
// test's files as they are and leaves their clean-up to the test.
template <class Check>
void ExpectDoneWithin(unsigned seconds, Check check)
{
    EXPECT_EXIT(
        {
            ::alarm(seconds);
            std::_Exit(check() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace tarvok::testing
