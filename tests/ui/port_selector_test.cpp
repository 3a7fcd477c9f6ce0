// The port selector: a choice moves the port base, re-opens the port driver so it learns the
// base, and the programmer is then looked for at the new port.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include "listed_ports.h"
#include "station_window_fixture.h"

namespace {

class PortSelector : public StationWindowInEachMode {
protected:

    QComboBox* Ports() { return Find<QComboBox>("portSelector"); }
    void PressKey(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(Ports(), &press);
    }
};

TEST_P(PortSelector, ChoosingAPortMovesTheBaseAndTheProgrammerIsLookedForThere) {
    Insert("XC1718L");
    Window();
    const platform::DeviceHandle handleBefore = programmer.link.driverHandle;

    PressKey(Qt::Key_Down);
    EXPECT_EQ(Ports()->currentIndex(), 1);
    EXPECT_EQ(programmer.portBase, 0x278);
    if (GetParam() == PortAccess::Driver) {
        EXPECT_NE(programmer.link.driverHandle, handleBefore);   // closed and opened again
        EXPECT_NE(programmer.link.driverHandle, platform::kNoDevice);
    } else {
        EXPECT_EQ(programmer.link.driverHandle, platform::kNoDevice);
    }
    Click("identifyButton");
    ASSERT_EQ(operatorScript.messages.size(), 1u);
    EXPECT_EQ(operatorScript.messages[0].caption, "Programmer Check");

    PressKey(Qt::Key_Down);
    EXPECT_EQ(programmer.portBase, 0x3BC);
    PressKey(Qt::Key_Home);
    EXPECT_EQ(programmer.portBase, 0x378);
    Click("identifyButton");
    EXPECT_EQ(operatorScript.messages.size(), 1u);
    EXPECT_EQ(Text("promNameLine"), "PROM name: XC1718L");
}

TEST_P(PortSelector, BaseOutsideTheListStaysUntilAnEntryIsPicked) {
    programmer.portBase = 0x2F8;
    Window();
    EXPECT_EQ(Ports()->currentIndex(), 0);
    EXPECT_EQ(programmer.portBase, 0x2F8);
    emit Ports()->activated(0);   // the operator picks the entry already shown
    EXPECT_EQ(programmer.portBase, 0x378);
}

TEST_P(PortSelector, OtherPortsOfTheMachineFollowTheClassicEntries) {
    Insert("XC1765D");
    simulated.programmer.PlugInto(0xD010);
    // A classic base is not offered twice.
    Window().AddPortEntries({ListedPort(0x278), ListedPort(0xD010), ListedPort(0xE800), ListedUsbBridge(1, 3)});
    ASSERT_EQ(Ports()->count(), 6);
    EXPECT_EQ(Ports()->itemText(3), "LPT4 (0xD010)");
    EXPECT_EQ(Ports()->itemText(4), "LPT5 (0xE800)");
    EXPECT_EQ(Ports()->itemText(5), "LPT6 (USB)");   // a USB bridge's

    emit Ports()->activated(3);
    EXPECT_EQ(programmer.portBase, 0xD010);
    Click("identifyButton");
    EXPECT_TRUE(operatorScript.messages.empty());
    EXPECT_EQ(Text("promNameLine"), "PROM name: XC1765D");

    // A saved base that is one of them is shown at start.
    programmer.portBase = 0xE800;
    Window().AddPortEntries({});
    EXPECT_EQ(Ports()->currentIndex(), 4);
}

// Several USB bridges are named by their ppdev nodes; the operator's choice of one is told to the
// port driver before it learns the bridges' base, and the bridge kept is shown at start.
TEST_P(PortSelector, SeveralUsbBridgesAreEachOffered) {
    std::vector<unsigned> told;
    MainDialog& window = Window();
    window.chooseUsbBridge = [&told](unsigned usbBridge) { told.push_back(usbBridge); };
    window.AddPortEntries({ListedUsbBridge(1, 1), ListedUsbBridge(2, 2)});
    ASSERT_EQ(Ports()->count(), 5);
    EXPECT_EQ(Ports()->itemText(3), "LPT4 (USB, /dev/parport1)");
    EXPECT_EQ(Ports()->itemText(4), "LPT5 (USB, /dev/parport2)");

    emit Ports()->activated(4);
    EXPECT_EQ(programmer.portBase, driver::kUsbBridgeBase);
    EXPECT_EQ(window.usbBridge, 2u);
    emit Ports()->activated(3);
    emit Ports()->activated(0);
    EXPECT_EQ(told, (std::vector<unsigned>{2, 1}));

    programmer.portBase = driver::kUsbBridgeBase;
    window.usbBridge = 2;
    window.AddPortEntries({});
    EXPECT_EQ(Ports()->currentIndex(), 4);
}

INSTANTIATE_TEST_SUITE_P(PortAccess, PortSelector, ::testing::Values(PortAccess::Direct, PortAccess::Driver),
                         PortAccessName);

}  // namespace
