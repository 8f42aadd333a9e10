// Tests of deep script input in behaviour programs: at top level and below 900 nested answers, it ends in the script.

#include "battle/LogicFakeUnit.h"
#include "battle/logic/Logic.h"
#include "support/DeepScripts.h"
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace vorn2 {
namespace {

using test::LogicFakeUnit;
using tests::DeepScripts;

// Where the deep inputs run the second time: the Eval elements of each
// input, below answers that each nest one element deeper.
constexpr int Depth = 900;

TEST(LogicDeepScriptTest, DeepInputEndsInsideTheScriptAtTopLevelAndBelow900NestedAnswers)
{
    std::string inputs;
    for (size_t k = 0; k < std::size(DeepScripts); ++k)
        inputs += "<Eval func=\"at(" + std::to_string(k) + ")\"/>";
    // The job's Eval of down(n) runs at depth 1 and each answer one deeper:
    // the answer of down(0), at depth n + 2, holds the inputs' Eval elements.
    const std::string code = tests::DeepScriptCode() +
                             "function at(k) { return '<Event tag=\"' + tryDeep(k) + '\"/>'; }"
                             "function down(n) { return n ? '<Eval func=\"down(' + (n - 1) + ')\"/>' :"
                             " '<Eval func=\"true\">" +
                             inputs + "</Eval>'; }";
    XmlNode root;
    ASSERT_EQ(root.LoadXml("<Logic><Script lang=\"JavaScript\"><![CDATA[" + code + "]]></Script><Job>" + inputs +
                           "<Eval func=\"down(" + std::to_string(Depth - 3) + ")\"/></Job></Logic>"),
              S_OK);
    LogicFakeUnit unit;
    LogicContext context;
    ASSERT_TRUE(unit.program.LoadRoot(context, root));
    testing::internal::CaptureStderr();
    unit.program.Run(unit);
    const std::string said = testing::internal::GetCapturedStderr();

    const size_t count = std::size(DeepScripts);
    ASSERT_EQ(unit.acts.size(), 2 * count) << said;
    for (size_t n = 0; n < unit.acts.size(); ++n) {
        const tests::DeepScript& script = DeepScripts[n % count];
        EXPECT_EQ(unit.acts[n], std::string("event ") + script.answer)
            << script.kind << (n < count ? " at top level" : " below the nested answers");
    }
    EXPECT_EQ(said, "");
    // The engine goes on answering.
    Value sum;
    EXPECT_EQ(unit.program.Script().Eval("1 + 2", sum), S_OK);
    EXPECT_EQ(sum.AsInt32(), 3);
}

} // namespace
} // namespace vorn2
