// Data files the XML reader refuses, as the player sees them on stderr through the harness.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using tests::ReadFile;
using tests::RunResult;

// Ten units of a job whose behaviour program is refused, and two rocks of a
// refused model.
const char* const FieldScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Poly type="block" name="rock" x="380" y="190"/>
  <Poly type="block" name="rock" x="440" y="420"/>
  <Paty army="enemy" x="600" y="200">
    <Member pason="slime" job="ooze" lev="1"/><Member pason="slime" job="ooze" lev="1"/>
    <Member pason="slime" job="ooze" lev="1"/><Member pason="slime" job="ooze" lev="1"/>
    <Member pason="slime" job="ooze" lev="1"/>
  </Paty>
  <Paty army="enemy" x="600" y="400">
    <Member pason="slime" job="ooze" lev="1"/><Member pason="slime" job="ooze" lev="1"/>
    <Member pason="slime" job="ooze" lev="1"/><Member pason="slime" job="ooze" lev="1"/>
    <Member pason="slime" job="ooze" lev="1"/>
  </Paty>
</List>
)";

// The lines of the text that contain what.
std::vector<std::string> LinesWith(const std::string& text, const std::string& what)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos)
            lines.push_back(line);
    return lines;
}

class RefusalsTest : public tests::HarnessRun {};

// Each refused file is named once, on one line, however many units use the
// program or objects the model; a reason that quotes the file across a line
// break stays on that line.
TEST_F(RefusalsTest, EachRefusedFileIsNamedOnceOnOneLine)
{
    std::string jobs = ReadFile(game / "Data/Job.xml");
    jobs.insert(jobs.rfind("</Job>"), R"(  <Job name="ooze">
    <Battle tex="slime" mov="walk"/>
    <Ex type="" logic="broken" defwep="13"/>
  </Job>
)");
    folder.Write("game/Data/Job.xml", jobs);
    // The comment never ends: the reader quotes its start, which holds more
    // than ASCII, after a line break.
    folder.Write("game/Logic/broken.xml",
                 "<Logic ver=\"1.0.0\">\n<!-- the ooz\xC3\xA9's\n    function\n<Default/>\n</Logic>\n");
    // A compiled model beside the source would be read instead of it.
    tests::fs::remove(game / "Poly/rock.poly");
    folder.Write("game/Poly/rock.xml", "<Model>\n<Poly>\n</Model>\n");
    folder.Write("game/Event/Field.xml", FieldScript);
    RunResult run = Run({"--frames", "30", "--run", "Event/Field.xml", "--frames", "5", "--dump", Out("a.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(tests::CountOf(ReadFile(Out("a.json")), "\"name\": \"slime\""), 10) << "ten units use the program";

    const std::vector<std::string> program = LinesWith(run.errors, "Logic/broken.xml");
    ASSERT_EQ(program.size(), 1u) << run.errors;
    EXPECT_EQ(program[0].rfind("vorn2: Logic/broken.xml: refused by the XML reader: Comment not terminated", 0), 0u)
        << program[0];
    EXPECT_NE(program[0].find("<!-- the ooz\xC3\xA9's function <Default/>"), std::string::npos) << program[0];
    EXPECT_EQ(LinesWith(run.errors, "function").size(), 1u) << run.errors;
    EXPECT_EQ(LinesWith(run.errors, "Poly/rock.xml: refused by the XML reader").size(), 1u) << run.errors;
}

} // namespace
} // namespace vorn2
