/*
 * Drives WalkChain over a three-part chain of simulated PROMs, checking how each part is
 * programmed, read, compared and blank-checked with its slice of one shared image. SocketOperator
 * stands in for the person swapping parts: it keeps a copy of each slot's part between walks and
 * puts it back in the simulated socket when asked. The fixture's Walk fills in a ChainJob and
 * passes the fixture's own image unless another buffer is given. Because the parts persist in the
 * operator's map, each test's later walks see what its earlier walks did.
 */
#include "engine/chain_walk.h"

#include <gtest/gtest.h>

#include <map>

#include "programming_fixture.h"

namespace {

// Puts the part chosen for each slot into the simulated socket when the walk asks for it, and
// keeps what the walk did to it; a part not chosen is a blank one of the slot's type.
class SocketOperator final : public ChainOperator {
public:
    explicit SocketOperator(sim::SimulatedProgrammer& box) : box(box) {}

    std::map<size_t, sim::SimulatedProm> parts;   // by slot
    std::optional<size_t> stopAt;                 // the operator answers q for this slot
    std::vector<size_t> told;

    bool BringPart(const PromChain& chain, size_t index) override {
        // Returning false acts as the operator stopping the walk at this slot.
        if (stopAt == index) {
            return false;
        }
        // A slot asked for the first time gets a fresh blank part of its type, and a copy is
        // stored so it persists across walks.
        if (!parts.count(index)) {
            box.InsertBlankPart(*chain.Slot(index).type);
            parts[index] = *box.Part();
        }
        box.InsertPart(parts[index]);
        // inSocket records which slot's part is in the socket, so TellPart can store it back.
        inSocket = index;
        return true;
    }
    void TellPart(const PromChain&, size_t index, const PartVerdict&) override {
        // The socket contents are saved under inSocket, the slot last brought, not the index
        // passed in.
        parts[inSocket] = *box.Part();
        told.push_back(index);
    }

private:
    sim::SimulatedProgrammer& box;
    size_t inSocket = 0;
};

class ChainWalkTest : public SimulatedStationTest {
protected:
    const PromDevice& Type(const char* name) { return *programmer.FindByName(name); }

    PromChain chain{std::vector<const PromDevice*>{&Type("XC1765D"), &Type("XC17128D"), &Type("XC1765D")}};
    // The image is sized to the whole chain, with seed 33.
    std::vector<uint8_t> image = RandomImage(chain.BufferBytes(), 33);
    SocketOperator socket{station.programmer};

    ChainOutcome Walk(ChainOperation operation, std::optional<size_t> onlySlot = std::nullopt,
                      uint8_t* data = nullptr) {
        ChainJob job;
        job.operation = operation;
        job.options = PROGRAM_ARRAY | PROGRAM_RESET_LOW;
        job.onlySlot = onlySlot;
        return WalkChain(programmer, chain, data ? data : image.data(), job, socket);
    }
    std::vector<uint8_t> Slice(size_t index) const {
        const ChainSlot& slot = chain.Slot(index);
        // A slot's slice runs from its first byte up to End().
        return {image.begin() + slot.first, image.begin() + slot.End()};
    }
};

TEST_P(ChainWalkTest, ProgramsEachPartWithItsSliceAndReadsTheChainBack) {
    const uint64_t before = station.programmer.RegisterAccesses();
    const ChainOutcome programmed = Walk(ChainOperation::Program);
    const uint64_t chainAccesses = station.programmer.RegisterAccesses() - before;
    ChainJob job;
    job.operation = ChainOperation::Program;
    EXPECT_TRUE(programmed.Passed(job));
    // The end text names the chain by its part types in slot order.
    EXPECT_EQ(ChainEndText(chain, job, programmed), "Chain XC1765D,XC17128D,XC1765D: programmed and verified");
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        EXPECT_EQ(socket.parts[index].contents, Slice(index)) << index;
        EXPECT_TRUE(socket.parts[index].resetProgrammed) << index;
        EXPECT_EQ(programmed.parts[index].text, "PROM programmed and verified successfully");
    }

    std::vector<uint8_t> read(chain.BufferBytes(), 0xFF);
    EXPECT_TRUE(Walk(ChainOperation::Read, std::nullopt, read.data()).Passed(job));
    EXPECT_EQ(read, image);
    EXPECT_TRUE(Walk(ChainOperation::Compare).Passed(job));

    // The chain costs its parts' register accesses, each part walked alone on a fresh blank one.
    uint64_t partsAlone = 0;
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        // Clearing the map makes every slot a fresh blank again, and onlySlot limits the walk to
        // that one part.
        socket.parts.clear();
        const uint64_t start = station.programmer.RegisterAccesses();
        EXPECT_EQ(Walk(ChainOperation::Program, index).parts[index].state, PartState::Passed);
        partsAlone += station.programmer.RegisterAccesses() - start;
    }
    // The full chain must cost exactly the sum of its parts walked one by one.
    EXPECT_EQ(chainAccesses, partsAlone);
}

TEST_P(ChainWalkTest, APartThatHoldsItsSlicePassesUntouchedAndAnotherSlotsIsNamed) {
    ASSERT_TRUE(Walk(ChainOperation::Program).parts[2].state == PartState::Passed);
    // Parts 1 and 3 are both XC1765D: part 1 put back in where part 3 belongs.
    socket.parts[2] = socket.parts[0];
    const ChainOutcome again = Walk(ChainOperation::Program);
    EXPECT_EQ(again.parts[0].text, "part 1 of 3 already holds its slice");
    EXPECT_EQ(again.parts[1].text, "part 2 of 3 already holds its slice");
    EXPECT_EQ(again.parts[2].state, PartState::Failed);
    EXPECT_EQ(again.parts[2].text,
              "the PROM holds the slice of part 1 of 3, not that of part 3 of 3 (was part 1 of 3 put back in?)");
    // The mismatch is found before programming, so slot 3's contents stay part 1's slice.
    EXPECT_EQ(socket.parts[2].contents, Slice(0));   // not a pulse
    const ChainOutcome compared = Walk(ChainOperation::Compare);
    EXPECT_EQ(compared.parts[2].text, again.parts[2].text);
}

TEST_P(ChainWalkTest, AWrongTypeInASlotIsRefusedBeforeAnyPulseAndEndsTheWalk) {
    station.programmer.InsertBlankPart(Type("XC1765D"));
    // A blank XC1765D is stored for slot 2, whose type is XC17128D.
    socket.parts[1] = *station.programmer.Part();
    const ChainOutcome outcome = Walk(ChainOperation::Program);
    EXPECT_EQ(outcome.parts[0].state, PartState::Passed);
    EXPECT_EQ(outcome.parts[1].text, "the PROM is of type XC1765D, not the XC17128D of part 2 of 3");
    EXPECT_EQ(outcome.parts[2].state, PartState::NotYet);
    // 8192 bytes still 0xFF show the wrong part was never pulsed; slot 3 was never brought, so
    // only slots 0 and 1 were told.
    EXPECT_EQ(socket.parts[1].contents, std::vector<uint8_t>(8192, 0xFF));
    EXPECT_EQ(socket.told, (std::vector<size_t>{0, 1}));
}

TEST_P(ChainWalkTest, AStopBetweenPartsKeepsTheVerdictsOfThePartsBefore) {
    socket.stopAt = 1;
    const ChainOutcome outcome = Walk(ChainOperation::Program);
    ChainJob job;
    job.operation = ChainOperation::Program;
    EXPECT_EQ(outcome.parts[0].state, PartState::Passed);
    EXPECT_EQ(outcome.parts[1].state, PartState::NotYet);
    EXPECT_FALSE(outcome.Passed(job));
    EXPECT_EQ(ChainEndText(chain, job, outcome),
              "Chain XC1765D,XC17128D,XC1765D: NOT programmed and verified; programmed and verified: part 1 of 3");
    // Slot 1 stopped before being brought, so only slot 0 was told.
    EXPECT_EQ(socket.told, std::vector<size_t>{0});

    // A compare goes on past a part that differs; the blank check tells each part.
    socket.stopAt.reset();
    // Slots 1 and 2 were never programmed, so they are brought as fresh blanks and each fails the
    // compare.
    const ChainOutcome compared = Walk(ChainOperation::Compare);
    EXPECT_EQ(compared.parts[0].state, PartState::Passed);
    EXPECT_EQ(compared.parts[1].state, PartState::Failed);
    EXPECT_EQ(compared.parts[2].state, PartState::Failed);
    const ChainOutcome blank = Walk(ChainOperation::BlankCheck);
    EXPECT_EQ(blank.parts[0].text, "PROM blank: No");
    EXPECT_EQ(blank.parts[2].text, "PROM blank: Yes");
}

// The whole suite runs in both port access modes, named by PortAccessName.
INSTANTIATE_TEST_SUITE_P(BothModes, ChainWalkTest, testing::Values(PortAccess::Direct, PortAccess::Driver),
                         PortAccessName);

}  // namespace
