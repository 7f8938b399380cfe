/*
 * Checks, case by case, which source supplies the store address and that the choice names that
 * source.
 */
#include "app/run/store_choice.h"

#include <gtest/gtest.h>

namespace tarvok {
namespace {

TEST(StoreChoice, TheEnvironmentWinsThenTheKeptAddressThenTheDefault)
{
    struct Case {
        const char* environment;
        std::string kept;
        std::string address;
        StoreChoice::From from;
    };
    // An empty variable counts as unset, like a null one. With nothing kept either, the address
    // stays empty and only From::Default tells the caller.
    for (const Case& c : {Case{"postgresql://a@h/d", "/x.sqlite", "postgresql://a@h/d", StoreChoice::From::Environment},
                          Case{"", "/x.sqlite", "/x.sqlite", StoreChoice::From::Settings},
                          Case{nullptr, "/x.sqlite", "/x.sqlite", StoreChoice::From::Settings},
                          Case{nullptr, "", "", StoreChoice::From::Default}}) {
        const StoreChoice choice = ChooseStoreAddress(c.environment, c.kept);
        EXPECT_EQ(choice.address, c.address);
        EXPECT_EQ(choice.from, c.from);
    }
}

}  // namespace
}  // namespace tarvok
