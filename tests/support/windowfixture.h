// A main window made as the program makes it (it broadcasts, so only inside the test network),
// with helpers that hand it replies and move the pointer over its rows; and the labels of a list,
// for the window tests that make their windows themselves.
#pragma once

#define QTEST_QPA_MOUSE_HANDLING
#include "discovery/endpoint/udpserver.h"
#include "tests/support/networkguard.h"
#include "tests/support/qtprinters.h"
#include "tests/support/qtwaits.h"
#include "ui/controls/runclock.h"
#include "ui/controls/tbutton.h"
#include "ui/controls/tlistbox.h"
#include "ui/mainunit.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace netlocus::test {

// The labels of `list`'s entries, in list order.
inline QStringList labelsOf(const TListBox& list) {
    QStringList labels;
    for (int i = 0; i < list.Count(); ++i)
        labels << list.ItemByIndex(i)->Text();
    return labels;
}

class WindowFixture : public InsideTestNetwork {
protected:
    // The window's controls time their runs by `clock`.
    explicit WindowFixture(RunClock clock = {})
        : m_clock(clock) {}

    void SetUp() override {
        InsideTestNetwork::SetUp();
        if (HasFatalFailure())
            return;
        window = createForm<TOrvelLumoraNetlocus>(m_clock);
        ASSERT_TRUE(test::waitForWindowExposed(window.get()));
        list = window->ListBox1;
    }

    void TearDown() override { window.reset(); }

    // Hands the window one datagram as the endpoint does, from `sender`.
    void reply(const QString& sender, QByteArrayView datagram) {
        TIdSocketHandle binding;
        binding.PeerIP = sender.toStdU16String();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(datagram.data());
        window->xxterSearcherUDPRead(nullptr, {bytes, static_cast<std::size_t>(datagram.size())},
                                     binding);
    }

    // Adds `count` KNX server entries from 192.0.2.10 onwards.
    void addEntries(int count) {
        for (int i = 0; i < count; ++i)
            reply(QStringLiteral("192.0.2.%1").arg(10 + list->Count()), "Here I am\nKNX 2.1");
    }

    QPoint rowCentre(int row) const { return list->rowRect(row).center(); }
    void moveTo(QPoint point) { QTest::mouseMove(list, point); }
    TListBoxItem& entry(int row) const { return *list->ItemByIndex(row); }

    std::unique_ptr<TOrvelLumoraNetlocus> window;
    TListBox* list = nullptr;

private:
    RunClock m_clock;
};

} // namespace netlocus::test
