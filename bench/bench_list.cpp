// The device list at scale: what appending one entry, moving the highlight and scrolling a page
// cost with 1,000 entries and with 100,000, with short labels and with 8 KB ones, and how much
// memory one entry takes. Each figure comes beside the same figure at 1,000 entries, measured in
// the same run; for appending also beside a floor, pushing the same label into a plain vector.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise; sends nothing.
//   bench_list [--quick]
#include "tests/support/standalonelist.h"
#include "ui/mainunit.h"
#include "ui/theme/listboxitemlook.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using netlocus::ListBoxItemLook;
using netlocus::TListBox;
using netlocus::TListBoxItem;

QString shortLabel(int index) {
    return QStringLiteral("192.0.2.%1 [KNX Hubline Server 2.1]").arg(index % 250 + 2);
}

// A label from a reply of 8192 bytes: the address, the kind and a detail of 8,184 characters.
QString largeLabel(int index) {
    return QStringLiteral("192.0.2.%1 [Orvel-Speakline %2]")
        .arg(index % 250 + 2)
        .arg(QString(8184, QLatin1Char('x')));
}

using LabelMaker = QString (*)(int);

// The window's append path: a new entry, parented to the list, then its label and kind.
void append(TListBox& list, const QString& label) {
    TListBoxItem* item = list.AddObject(std::make_unique<netlocus::TnlcListBoxItem>());
    item->SetText(label);
    item->SetTag(0);
}

// The median of `rounds` timings of `body`, in nanoseconds per operation.
double medianNanoseconds(int rounds, int operations, const std::function<void()>& body) {
    std::vector<double> timings;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        body();
        const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
        timings.push_back(spent.count() / operations);
    }
    std::nth_element(timings.begin(), timings.begin() + rounds / 2, timings.end());
    return timings[static_cast<std::size_t>(rounds / 2)];
}

// A shown list of the window's size holding `count` entries, scrolled to its middle.
struct FilledList {
    FilledList(int count, LabelMaker label) {
        list.resize(250, 223);
        list.show();
        for (int i = 0; i < count; ++i)
            append(list, label(i));
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
        QApplication::processEvents();
    }
    netlocus::test::StandaloneList list;
};

struct Figures {
    double append = 0;
    double hover = 0;
    double scroll = 0;
};

constexpr int batch = 1000;

Figures measure(int count, LabelMaker label, int rounds) {
    Figures figures;
    const std::vector<QString> labels = [&] {
        std::vector<QString> made;
        for (int i = 0; i < batch; ++i)
            made.push_back(label(count + i));
        return made;
    }();
    {
        // Appends a batch to a list of `count` entries; the next round starts from `count` again
        // on a fresh list, so every round measures the same sizes.
        std::vector<double> timings;
        for (int round = 0; round < rounds; ++round) {
            FilledList filled(count, label);
            const auto start = Clock::now();
            for (const QString& text : labels)
                append(filled.list, text);
            const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
            timings.push_back(spent.count() / batch);
        }
        std::nth_element(timings.begin(), timings.begin() + rounds / 2, timings.end());
        figures.append = timings[static_cast<std::size_t>(rounds / 2)];
    }

    FilledList filled(count, label);
    TListBox& list = filled.list;
    // The pointer moves from row to row over the shown part of the list, and the window's
    // highlight follows it: find the entry, colour it and the one before, paint what changed.
    constexpr int moves = 200;
    TListBoxItem* highlighted = nullptr;
    figures.hover = medianNanoseconds(rounds, moves, [&] {
        for (int move = 0; move < moves; ++move) {
            const QPointF point(100, 2 + (move % 11) * ListBoxItemLook::kRowHeight + 9);
            QMouseEvent event(QEvent::MouseMove, point, list.mapToGlobal(point), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&list, &event);
            TListBoxItem* item =
                list.ItemByPoint(static_cast<float>(point.x()), static_cast<float>(point.y()));
            if (highlighted) {
                highlighted->SetFontColor(Qt::black);
                highlighted->SetFontStyle({});
            }
            if (item) {
                item->BeginUpdate();
                item->SetFontColor(QColor::fromRgba(0xFF00008B));
                item->SetFontStyle(netlocus::TFontStyle::fsUnderline);
                item->SetStyledSettings(
                    item->StyledSettings() &
                    ~(netlocus::TStyledSetting::Style | netlocus::TStyledSetting::FontColor));
                item->EndUpdate();
                item->Repaint();
            }
            highlighted = item;
            QApplication::processEvents();
        }
    });

    // Page by page through a window of 100 pages around the middle, each painted at once.
    constexpr int pages = 100;
    QScrollBar* bar = list.verticalScrollBar();
    const int middle = bar->value();
    figures.scroll = medianNanoseconds(rounds, pages, [&] {
        for (int page = 0; page < pages; ++page) {
            bar->setValue(middle + (page % 50 - 25) * bar->pageStep());
            list.repaint();
        }
    });
    return figures;
}

// The floor for appending: the same labels pushed into a vector, nothing else.
double appendFloor(LabelMaker label, int rounds) {
    std::vector<QString> labels;
    for (int i = 0; i < batch; ++i)
        labels.push_back(label(i));
    return medianNanoseconds(rounds, batch, [&] {
        std::vector<QString> kept;
        for (const QString& text : labels)
            kept.push_back(text);
    });
}

// Heap bytes one entry takes: the growth of the heap in use while `count` entries are appended,
// labels included, over the count.
double bytesPerEntry(int count, LabelMaker label) {
    std::vector<QString> labels;
    for (int i = 0; i < count; ++i)
        labels.push_back(label(i));      // made beforehand, so that only the copies the list keeps
    netlocus::test::StandaloneList list; // (a label's own storage, unshared) count below
    const std::size_t before = mallinfo2().uordblks;
    for (const QString& text : labels)
        append(list, QString(text.constData(), text.size()));
    const std::size_t after = mallinfo2().uordblks;
    return static_cast<double>(after - before) / count;
}

void printRow(const char* what, double at1000, double atLarge, const char* unit) {
    std::printf("  %-34s %12.0f %12.0f %s   x%.2f\n", what, at1000, atLarge, unit,
                atLarge / at1000);
}

} // namespace

int main(int argc, char* argv[]) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    const int rounds = quick ? 5 : 15;
    const int large = quick ? 20'000 : 100'000;
    struct Kind {
        const char* name;
        LabelMaker label;
    };
    for (const Kind& kind : {Kind{"short labels", shortLabel}, Kind{"8 KB labels", largeLabel}}) {
        const Figures small = measure(1000, kind.label, rounds);
        const Figures big = measure(large, kind.label, rounds);
        std::printf("%s (median of %d rounds)      %12s %12s        ratio\n", kind.name, rounds,
                    "1,000", large == 100'000 ? "100,000" : "20,000");
        printRow("append one entry", small.append, big.append, "ns");
        std::printf("  %-34s %12.0f %12s ns   (append / floor: x%.1f)\n",
                    "floor: push the label to a vector", appendFloor(kind.label, rounds), "",
                    big.append / appendFloor(kind.label, rounds));
        printRow("move the highlight one row", small.hover, big.hover, "ns");
        printRow("scroll one page and paint", small.scroll, big.scroll, "ns");
    }

    std::printf("memory per entry (heap, label included)\n");
    std::printf("  short labels (%d chars)             %8.0f bytes\n",
                static_cast<int>(shortLabel(0).size()), bytesPerEntry(large, shortLabel));
    const int largeCount = quick ? 2'000 : 20'000;
    std::printf("  8 KB labels (%d chars)            %8.0f bytes\n",
                static_cast<int>(largeLabel(0).size()), bytesPerEntry(largeCount, largeLabel));
    return 0;
}
