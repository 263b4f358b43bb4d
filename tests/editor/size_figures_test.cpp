// The image window's size figures, colours, bevels and panel texts, and its caption.
#include <QtTest>

#include "editor/size_figures.h"
#include "tests/editor/qt_test_registry.h"

// Registers the colour enum with Qt's meta-type system, which addColumn, QFETCH and QTEST need to
// hold it as row data.
Q_DECLARE_METATYPE(lumbrisk::TFigureColour)

namespace lumbrisk {

// Each slot ending in _data fills the rows that Qt Test feeds, one at a time, to the slot of the
// same name without the suffix.
class TSizeFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void FiguresColoursAndBevels_data();
    void FiguresColoursAndBevels();
    void PanelTexts_data();
    void PanelTexts();
    void FiguresAreBoldInTheirColours();
    void CaptionAndSourceDescription();
};

using TColour = TFigureColour;

// With raw size 120000, source 40000 and result 10000 give srcPercent 40000/10000 = 400,
// resPercent 10000/40000 = 25 and ratioToRaw 120000/10000 = 12. In the coloured rows the larger
// side is red and raised and the smaller side blue.
void TSizeFiguresTest::FiguresColoursAndBevels_data()
{
    QTest::addColumn<qint64>("source");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<float>("srcPercent");
    QTest::addColumn<float>("resPercent");
    QTest::addColumn<float>("ratioToRaw");
    QTest::addColumn<TColour>("srcColour");
    QTest::addColumn<TColour>("resColour");
    QTest::addColumn<bool>("sourceRaised");
    QTest::addColumn<bool>("resultRaised");
    // Raw size 120000 throughout.
    QTest::newRow("smaller result") << 40000LL << 10000LL << false << 400.f << 25.f << 12.f << TColour::Red
                                    << TColour::Blue << true << false;
    // A zero result zeroes all three figures and blackens both colours, yet the source bevel stays
    // raised.
    QTest::newRow("no result") << 40000LL << 0LL << false << 0.f << 0.f << 0.f << TColour::Black << TColour::Black
                               << true << false;
    // Equal sizes give 100% on both sides and 120000/40000 = 3, black and flat, since neither side
    // is larger.
    QTest::newRow("equal sizes") << 40000LL << 40000LL << false << 100.f << 100.f << 3.f << TColour::Black
                                 << TColour::Black << false << false;
    // Lossless output keeps the figures of the row below but neither colours nor raises either
    // side.
    QTest::newRow("larger lossless result")
        << 40000LL << 50000LL << true << 80.f << 125.f << 2.4f << TColour::Black << TColour::Black << false << false;
    QTest::newRow("larger result") << 40000LL << 50000LL << false << 80.f << 125.f << 2.4f << TColour::Blue
                                   << TColour::Red << false << true;
    // A zero source zeroes both percentages, but the ratio still divides raw by result,
    // 120000/50000 = 2.4, and colours and bevels follow the larger-result row.
    QTest::newRow("no source size") << 0LL << 50000LL << false << 0.f << 0.f << 2.4f << TColour::Blue << TColour::Red
                                    << false << true;
}

// Raw size is fixed at 120000 to match the rows. Each QTEST compares one field with the column
// named after it, and QCOMPARE checks float columns fuzzily, so 2.4f need not be exact.
void TSizeFiguresTest::FiguresColoursAndBevels()
{
    QFETCH(qint64, source);
    QFETCH(qint64, result);
    QFETCH(bool, lossless);
    const TSizeFigures figures = ComputeSizeFigures(source, result, 120000, lossless);
    QTEST(figures.SrcPercent, "srcPercent");
    QTEST(figures.ResPercent, "resPercent");
    QTEST(figures.RatioToRaw, "ratioToRaw");
    QTEST(figures.SrcColour, "srcColour");
    QTEST(figures.ResColour, "resColour");
    QTEST(figures.SourceRaised, "sourceRaised");
    QTEST(figures.ResultRaised, "resultRaised");
}

void TSizeFiguresTest::PanelTexts_data()
{
    QTest::addColumn<qint64>("source");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("correction");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("sourceText");
    QTest::addColumn<QString>("resultText");
    // 1:12.0 is raw over result, 120000/10000, and the bracketed percentages are the ones
    // ComputeSizeFigures gives.
    QTest::newRow("bytes") << 40000LL << 10000LL << 0 << false << false << "Source: 40000 bytes  [400%*Result]"
                           << "Result: 10000 bytes  [25%*Source]   1:12.0";
    // Kilobytes divide by 1024: 40000/1024 = 39.06 is shown as 39.1, and 10000/1024 = 9.766 as
    // 9.77.
    QTest::newRow("kilobytes") << 40000LL << 10000LL << 4 << false << false << "Source: 39.1 Kbytes  [400%*Result]"
                               << "Result: 9.77 Kbytes  [25%*Source]   1:12.0";
    // Seconds are bytes times 8 over the line speed: 40000·8/28800 = 11.1 and 10000·8/28800 = 2.8.
    QTest::newRow("28.8 line") << 40000LL << 10000LL << 8 << false << false
                               << "Source: 40000 bytes, 11.1 sec  [400%*Result]"
                               << "Result: 10000 bytes, 2.8 sec  [25%*Source]   1:12.0";
    // 7000/1024 = 6.84 and 3500/1024 = 3.42 Kbytes, 7000·8/56000 = 1.0 and 3500·8/56000 = 0.50
    // sec, and the ratio 120000/3500 = 34.29 shows as 34.3.
    QTest::newRow("56 line, kilobytes") << 7000LL << 3500LL << 20 << false << false
                                        << "Source: 6.84 Kbytes, 1.0 sec  [200%*Result]"
                                        << "Result: 3.42 Kbytes, 0.50 sec  [50%*Source]   1:34.3";
    // With no result both percentages become "?" and the ratio is left off, while the source size
    // and time still show.
    QTest::newRow("no result") << 40000LL << 0LL << 8 << false << false << "Source: 40000 bytes, 11.1 sec  [?%*Result]"
                               << "Result: ?  [?%*Source]   ";
    // 1000/50 gives 2000% and 120000/50 gives 1:2400.0, while the 5% side is padded to two
    // characters as " 5".
    QTest::newRow("small percent padded")
        << 1000LL << 50LL << 0 << false << false << "Source: 1000 bytes  [2000%*Result]"
        << "Result: 50 bytes  [ 5%*Source]   1:2400.0";
    // In correction mode the sizes give way to before/after wording, and a pending change adds the
    // prompt to apply it.
    QTest::newRow("correction pending") << 40000LL << 10000LL << 0 << true << true << "Source:  before"
                                        << "Result:  after modifying. Click \"Apply\" to accept this change.";
    // Without a pending change the result panel says that nothing changed.
    QTest::newRow("correction, no change") << 40000LL << 0LL << 0 << true << false << "Source:  before"
                                           << "Result:  after (no changes)";
}

// The facts mirror the row, with options narrowed to a byte, and PanelText joins each panel's runs
// into the single string compared with the row.
void TSizeFiguresTest::PanelTexts()
{
    QFETCH(qint64, source);
    QFETCH(qint64, result);
    QFETCH(int, options);
    QFETCH(bool, correction);
    QFETCH(bool, pending);
    const TPanelFacts facts{source, result, static_cast<uint8_t>(options), correction, pending};
    const TSizeFigures figures = ComputeSizeFigures(source, result, 120000, false);
    QTEST(QString::fromStdString(PanelText(SourcePanelRuns(facts, figures))), "sourceText");
    QTEST(QString::fromStdString(PanelText(ResultPanelRuns(facts, figures))), "resultText");
}

// The source size is black while its percentage takes the red of SrcColour, and on the result side
// both figures take the blue of ResColour. The ratio is bold after an empty run whose fourth field
// is set, and runs given text alone keep the default, non-bold fields.
void TSizeFiguresTest::FiguresAreBoldInTheirColours()
{
    const TPanelFacts facts{40000, 10000, 0, false, false};
    const TSizeFigures figures = ComputeSizeFigures(40000, 10000, 120000, false);
    const std::vector<TPanelRun> source = SourcePanelRuns(facts, figures);
    QCOMPARE(
        source,
        (std::vector<TPanelRun>{
            {"Source: "}, {"40000", true, TColour::Black}, {" bytes  ["}, {"400", true, TColour::Red}, {"%*Result]"}}));
    const std::vector<TPanelRun> result = ResultPanelRuns(facts, figures);
    QCOMPARE(result, (std::vector<TPanelRun>{{"Result: "},
                                             {"10000", true, TColour::Blue},
                                             {" bytes  ["},
                                             {"25", true, TColour::Blue},
                                             {"%*Source]   "},
                                             {"", false, TColour::Black, true},
                                             {"1:12.0", true}}));
}

// The caption is the name, two spaces and the zoom in brackets. The description is width x height
// x bits, then the format name for the index: 2 gives JPEG, 16 gives Autodesk and 0 gives nothing.
void TSizeFiguresTest::CaptionAndSourceDescription()
{
    QCOMPARE(ImageCaption("/photos/a b.jpg", 100), std::string("/photos/a b.jpg  [zoom:100%]"));
    QCOMPARE(ImageCaption("NoName0", 33), std::string("NoName0  [zoom:33%]"));
    QCOMPARE(SourceDescription(4000, 3000, 24, 2), std::string("Source: [4000x3000]x24 JPEG"));
    QCOMPARE(SourceDescription(240, 180, 8, 16), std::string("Source: [240x180]x8 Autodesk"));
    QCOMPARE(SourceDescription(1, 1, 24, 0), std::string("Source: [1x1]x24 "));
}

}  // namespace lumbrisk

// The test class is declared in this source with Q_OBJECT, so its moc output is included at the
// end of the file.
LUMBRISK_QT_TEST(lumbrisk::TSizeFiguresTest)
#include "size_figures_test.moc"
