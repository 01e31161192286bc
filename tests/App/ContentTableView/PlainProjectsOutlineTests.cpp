// The database window's plain Projects outline: a row already on screen
// follows its object's rename before the next display, without a reload.

#include "OutlineControllerTestSupport.h"

namespace velloc::test {
namespace {

TEST_F(OutlineControllerTest, ShownCellsFollowRenamesBeforeTheNextDisplay)
{
    display();
    ASSERT_EQ(cellTitles(), rowNames());
    const int reloads = controller_->reloads;
    struct Rename {
        VLMTask* task;
        const char* name;
    };
    // An action, a group with actions below it, an action nested two levels down.
    for (const Rename& r : {Rename{taxes, "Tax return"}, Rename{ship, "Ship it"}, Rename{email, "Email the list"}}) {
        SCOPED_TRACE(r.name);
        step([&] { r.task->setName(QString::fromUtf8(r.name)); });
        display();
        EXPECT_EQ(cellTitles(), rowNames());
        const auto titles = cellTitles();
        EXPECT_NE(std::find(titles.begin(), titles.end(), std::string(r.name)), titles.end()) << "the renamed row shows its new name";
    }
    EXPECT_EQ(controller_->reloads, reloads) << "no reload";
}

} // namespace
} // namespace velloc::test
