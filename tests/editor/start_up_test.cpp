// Editor start-up: the hand-over text, the document list, the channel between two real copies
// of the program, and the program's own arguments opened at the first idle moment.
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QMimeData>
#include <QProcess>
#include <QtTest>

#include "common/headless_message_boxes.h"
#include "editor/document_list.h"
#include "editor/hand_over_channel.h"
#include "editor/hand_over_folder.h"
#include "editor/hand_over_text.h"
#include "editor/main_window.h"
#include "editor/start_splash.h"
#include "tests/editor/editor_test_support.h"
#include "tests/editor/qt_test_registry.h"

using lumbrisk::testing::TEditorScratch;
using TLines = std::vector<std::string>;

// Lets the test data rows hold a vector of strings as a column.
Q_DECLARE_METATYPE(TLines)

namespace lumbrisk {

namespace {

// Milliseconds the event loop may spin until another copy has done its part.
constexpr int kProcessWait = 60000;

// The child copies inherit this process's environment, plus the offscreen platform so that they
// run without a display.
QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

// Starts the program with `arguments` in `workingFolder`, sharing this test's hand-over folder.
std::unique_ptr<QProcess> StartProgram(const QStringList& arguments, const std::string& workingFolder)
{
    // ForwardedChannels sends the child's output and errors to this test's own. The start is not
    // awaited here, and callers poll the process state.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(ProgramEnvironment());
    process->setWorkingDirectory(QString::fromStdString(workingFolder));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(LUMBRISK_PROGRAM, arguments);
    return process;
}

}  // namespace

// Pure functions of the hand-over text and the document list come first, then a live server with
// sockets, then whole program copies and the main window.
class TStartUpTest : public QObject {
    Q_OBJECT

private slots:
    void SplitsAtEveryKindOfLineBreak_data();
    void SplitsAtEveryKindOfLineBreak();
    void BuildsOneLinePerArgumentAfterTheProgram();
    void KeepsTheFirst64000Characters();
    void MakesRelativeNamesAbsoluteForTheReceiver();

    void ResolvesTheDocumentList();
    void MalformedEscapeEndsTheList();
    void WebAddressWarnsWhenNotCached();
    void ManyWebAddressesWarnOnce();
    void WarningSaysWhatThisProgramOffers();
    void IdleAndSurplusConnectionsAreClosed();
    void OwnArgumentsTakeTheStoredNames();

    void RefusesASocketFolderOthersCanEnter();
    void SecondCopyHandsItsFilesToTheRunningCopy();
    void SecondCopyWithoutArgumentsStartsItsOwnWindow();
    void OwnArgumentsOpenAtTheFirstIdleMoment();
    void CutLineIsTakenLikeAnyOther();
    void DroppedFilesAreQueued();
    void SplashFollowsDisplaySplash();
    void WindowBoundsComeBackNextRun();
};

// A CR LF pair is one break and a lone CR or LF is one break each, so LF then CR leaves an empty
// line between. A break at the end adds no empty last line, and empty text gives no lines.
void TStartUpTest::SplitsAtEveryKindOfLineBreak_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TLines>("lines");
    QTest::newRow("CR LF pairs") << QByteArray("a\r\nb\r\n") << TLines{"a", "b"};
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << TLines{"a", "b"};
    QTest::newRow("CR alone") << QByteArray("a\rb") << TLines{"a", "b"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << TLines{"a", "", "b"};
    QTest::newRow("empty line kept") << QByteArray("a\r\n\r\nb\r\n") << TLines{"a", "", "b"};
    QTest::newRow("last line without break") << QByteArray("a\r\nb") << TLines{"a", "b"};
    QTest::newRow("nothing") << QByteArray("") << TLines{};
}

void TStartUpTest::SplitsAtEveryKindOfLineBreak()
{
    QFETCH(QByteArray, text);
    QFETCH(TLines, lines);
    QCOMPARE(SplitHandOverText(text.toStdString()), lines);
}

// The first argument, the program, is dropped and every other one ends in CR LF, the empty one
// included, so splitting the built text gives back exactly the arguments after the program.
void TStartUpTest::BuildsOneLinePerArgumentAfterTheProgram()
{
    const TLines arguments{"/usr/bin/lumbrisk", "/a b.jpg", "", "file:///x.png"};
    QCOMPARE(BuildHandOverText(arguments), std::string("/a b.jpg\r\n\r\nfile:///x.png\r\n"));
    QCOMPARE(SplitHandOverText(BuildHandOverText(arguments)), TLines(arguments.begin() + 1, arguments.end()));
}

// 63990 + 2 for the CR LF + 7 letters + 1 for "é" makes 64000, so the limit counts characters, not
// bytes: the two-byte "é" stays whole and "XYZ" is dropped.
void TStartUpTest::KeepsTheFirst64000Characters()
{
    // 64,000 characters end inside the second line, after its two-byte "é".
    const std::string first(63990, 'a');
    const std::string second = "bcdefgh\xc3\xa9XYZ";
    const TLines lines = SplitHandOverText(first + "\r\n" + second + "\r\n");
    QCOMPARE(lines, (TLines{first, "bcdefgh\xc3\xa9"}));
}

void TStartUpTest::MakesRelativeNamesAbsoluteForTheReceiver()
{
    QCOMPARE(HandOverArgument("photo.jpg", "/home/u"), std::string("/home/u/photo.jpg"));
    QCOMPARE(HandOverArgument("sub/photo.jpg", "/"), std::string("/sub/photo.jpg"));
    QCOMPARE(HandOverArgument("/abs.jpg", "/home/u"), std::string("/abs.jpg"));
    QCOMPARE(HandOverArgument("file:x.jpg", "/home/u"), std::string("file:x.jpg"));
    QCOMPARE(HandOverArgument("http://host/x.jpg", "/home/u"), std::string("http://host/x.jpg"));
    QCOMPARE(HandOverArgument("", "/home/u"), std::string());
}

// One real file has a space in its name, and a folder is given a picture extension so that it
// looks like a file by name alone.
void TStartUpTest::ResolvesTheDocumentList()
{
    TEditorScratch scratch;
    const std::string spaced = scratch.Touch("a b.jpg");
    const std::string plain = scratch.Touch("c.png");
    std::filesystem::create_directory(scratch.Path() + "/folder.jpg");
    THeadlessMessageBoxes boxes;
    const TLines entries{
        "",                                                   // empty line
        "file://" + scratch.Path() + "/a%20b.jpg",            // three slashes, escaped space
        "file:" + scratch.Path() + "/a+b.jpg",                // one slash, "+" for the space
        "file:////" + scratch.Path().substr(1) + "/c%2Epng",  // a run of slashes
        plain,                                                // a plain name
        scratch.Path() + "/missing.jpg",                      // no such file
        scratch.Path() + "/folder.jpg",                       // a folder
        "File:" + scratch.Path() + "/c.png",                  // the prefix's case matters
    };
    // Entries two and three give the spaced name and four and five the plain one. The empty line,
    // the missing file, the folder and the capitalised "File:" entry are dropped without any
    // message.
    QCOMPARE(ResolveDocumentList(entries, boxes), (TLines{spaced, spaced, plain, plain}));
    QVERIFY(boxes.Shown().empty());
}

// "%2G" is not a valid escape and the list stops there: the existing after.jpg is lost with it,
// while the name before it is kept.
void TStartUpTest::MalformedEscapeEndsTheList()
{
    TEditorScratch scratch;
    const std::string first = scratch.Touch("first.jpg");
    const std::string after = scratch.Touch("after.jpg");
    THeadlessMessageBoxes boxes;
    const TLines entries{first, "file://" + scratch.Path() + "/bad%2G.jpg", after};
    QCOMPARE(ResolveDocumentList(entries, boxes), TLines{first});
}

// The address is skipped with a single warning box carrying kNotCachedWarning, and the file after
// it is still resolved.
void TStartUpTest::WebAddressWarnsWhenNotCached()
{
    TEditorScratch scratch;
    const std::string after = scratch.Touch("after.jpg");
    THeadlessMessageBoxes boxes;
    QCOMPARE(ResolveDocumentList(TLines{"http://example.invalid/p.jpg", after}, boxes), TLines{after});
    QCOMPARE(boxes.Shown().size(), std::size_t(1));
    QCOMPARE(boxes.Shown()[0].Kind, THeadlessMessageBoxes::TBoxKind::Warning);
    QCOMPARE(boxes.Shown()[0].Text, std::string(kNotCachedWarning));
}

// One hand-over gives at most one warning, however many uncached addresses it holds.
void TStartUpTest::ManyWebAddressesWarnOnce()
{
    // 9000 identical addresses with one real file at position 4500 give a single warning and the
    // file alone.
    TEditorScratch scratch;
    const std::string between = scratch.Touch("between.jpg");
    THeadlessMessageBoxes boxes;
    TLines entries(9000, "http://example.invalid/p.jpg");
    entries.insert(entries.begin() + 4500, between);
    QCOMPARE(ResolveDocumentList(entries, boxes), TLines{between});
    QCOMPARE(boxes.Shown().size(), std::size_t(1));
    // A second list is a second hand-over: it warns again.
    QCOMPARE(ResolveDocumentList(TLines{"http://example.invalid/q.jpg"}, boxes), TLines{});
    // The boxes object keeps every box shown, so the count goes from 1 to 2.
    QCOMPARE(boxes.Shown().size(), std::size_t(2));
}

// The warning points at what the editor offers, the clipboard's "Paste as New Image".
void TStartUpTest::WarningSaysWhatThisProgramOffers()
{
    // The warning must not contain "Windows", and it must name the clipboard and the Ctrl+V
    // shortcut.
    const std::string_view warning = kNotCachedWarning;
    QVERIFY(warning.find("Windows") == std::string_view::npos);
    QVERIFY(warning.find("clipboard") != std::string_view::npos);
    QVERIFY(warning.find("Ctrl+V") != std::string_view::npos);
}

// Connections that send nothing are closed at the deadline, those beyond the cap at once, and
// a copy handing over afterwards still gets through.
void TStartUpTest::IdleAndSurplusConnectionsAreClosed()
{
    // Twelve connections against a cap of 4 mean at least 12 - 4 = 8 are closed on arrival and the
    // remaining 4 only at the idle deadline.
    TEditorScratch scratch;
    constexpr int kCap = 4;
    constexpr int kConnections = 12;
    // nullptr leaves the server without a Qt parent, and Listen must succeed before any client
    // connects.
    THandOverServer server(nullptr, {300, kCap});
    QVERIFY(server.Listen());
    std::vector<std::string> received;
    connect(&server, &THandOverServer::TextReceived, this,
            [&received](const std::string& text) { received.push_back(text); });

    // Clients reach the server at the path HandOverSocketPath gives. Each connect is awaited, so
    // all twelve are open before any closing is counted.
    const QString path = QString::fromStdString(HandOverSocketPath().string());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int index = 0; index < kConnections; ++index) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(path);
        QVERIFY(idle.back()->waitForConnected(kProcessWait));
    }
    // The client sees a socket the server closed as UnconnectedState once the event loop, spun by
    // the QTRY macros, delivers the disconnect.
    auto closed = [&idle] {
        return static_cast<int>(std::count_if(idle.begin(), idle.end(), [](const auto& socket) {
            return socket->state() == QLocalSocket::UnconnectedState;
        }));
    };
    // The surplus is closed as it comes in, long before the deadline.
    QTRY_VERIFY_WITH_TIMEOUT(closed() >= kConnections - kCap, kProcessWait);
    // All twelve end up closed, and since none of them sent anything, no text was received.
    QTRY_COMPARE_WITH_TIMEOUT(closed(), kConnections, kProcessWait);
    QVERIFY(received.empty());

    const std::string picture = scratch.Touch("after.jpg");
    const TLines arguments{"lumbrisk", picture};
    // The text arrives as the one argument after the program, ending in CR LF, as
    // BuildHandOverText lays it out.
    QVERIFY(HandOverArguments(arguments));
    QTRY_COMPARE_WITH_TIMEOUT(received, TLines{picture + "\r\n"}, kProcessWait);
}

void TStartUpTest::OwnArgumentsTakeTheStoredNames()
{
    TEditorScratch scratch;
    const std::string stored = scratch.Touch("Photo.JPG");
    const TLines list = OwnArgumentsDocumentList(
        TLines{"lumbrisk", stored, scratch.Path() + "/none.jpg", "file:///x%20y.jpg", "http://h/p.jpg"});
    QCOMPARE(list, (TLines{stored, "", "file:///x%20y.jpg", "http://h/p.jpg"}));
}

// A runtime folder with mode 0755 is refused and the folder is made under TMPDIR as
// lumbrisk-<uid>, with mode exactly 0700 once the permission bits are masked with 0777.
void TStartUpTest::RefusesASocketFolderOthersCanEnter()
{
    TEditorScratch scratch;
    // A runtime folder open to others is passed over for one of our own under TMPDIR.
    const std::string open = scratch.Path() + "/open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0755);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(open));
    qputenv("TMPDIR", QByteArray::fromStdString(scratch.Path()));
    const std::filesystem::path own = HandOverFolder();
    QCOMPARE(own.string(), scratch.Path() + "/lumbrisk-" + std::to_string(::getuid()));
    struct stat status {};
    QCOMPARE(::stat(own.c_str(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0700));

    // Someone else's name in the shared folder: opened up, or a link elsewhere.
    ::chmod(own.c_str(), 0775);
    // Opening the group bits with 0775 is enough to make HandOverFolder throw EHandOverFolder.
    QVERIFY_THROWS_EXCEPTION(EHandOverFolder, HandOverFolder());
    std::filesystem::remove(own);
    const std::string elsewhere = scratch.Path() + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    // A symbolic link in its place is refused too, even though its target is a private 0700
    // folder.
    std::filesystem::create_directory_symlink(elsewhere, own);
    QVERIFY_THROWS_EXCEPTION(EHandOverFolder, HandOverFolder());
    // TMPDIR is unset so that later tests stop using the scratch folder.
    qunsetenv("TMPDIR");
}

// The running form is already receiving hand-overs before the second copy starts.
void TStartUpTest::SecondCopyHandsItsFilesToTheRunningCopy()
{
    TEditorScratch scratch;
    const std::string spaced = scratch.Touch("a b.jpg");
    const std::string relative = scratch.Touch("relative.png");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm running(store, boxes, {"lumbrisk"});
    QVERIFY(running.IsReceivingHandOvers());

    // The second copy gets an escaped file address, a name relative to its working folder and a
    // missing name. It exits normally with code 0, and the running copy opens the two existing
    // files in that order.
    const std::unique_ptr<QProcess> second =
        StartProgram({QString::fromStdString("file://" + scratch.Path() + "/a%20b.jpg"), "relative.png", "missing.jpg"},
                     scratch.Path());
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, kProcessWait);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(running.OpenedFileNames(), (TLines{spaced, relative}), kProcessWait);
}

// A copy started with no arguments keeps running with its own window, while a third copy with a
// file hands it to the first and exits with 0.
void TStartUpTest::SecondCopyWithoutArgumentsStartsItsOwnWindow()
{
    TEditorScratch scratch;
    const std::string picture = scratch.Touch("p.jpg");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm running(store, boxes, {"lumbrisk"});

    const std::unique_ptr<QProcess> plain = StartProgram({}, scratch.Path());
    QVERIFY(plain->waitForStarted());
    // A third copy with a file still reaches the first one: the second did not take its mailbox.
    const std::unique_ptr<QProcess> third = StartProgram({QString::fromStdString(picture)}, scratch.Path());
    QTRY_COMPARE_WITH_TIMEOUT(third->state(), QProcess::NotRunning, kProcessWait);
    QCOMPARE(third->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(running.OpenedFileNames(), TLines{picture}, kProcessWait);
    // The plain copy is still running at this point, so it is terminated and awaited to leave no
    // process behind.
    QCOMPARE(plain->state(), QProcess::Running);
    plain->terminate();
    QVERIFY(plain->waitForFinished(kProcessWait));
}

// Construction opens nothing. The arguments open once the event loop is idle, the missing name is
// skipped and nothing stays queued.
void TStartUpTest::OwnArgumentsOpenAtTheFirstIdleMoment()
{
    TEditorScratch scratch;
    const std::string first = scratch.Touch("one.jpg");
    const std::string second = scratch.Touch("two.jpg");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk", first, scratch.Path() + "/none.jpg", second});
    QVERIFY(form.OpenedFileNames().empty());
    QTRY_COMPARE(form.OpenedFileNames(), (TLines{first, second}));
    QVERIFY(form.QueuedFiles().empty());
}

void TStartUpTest::CutLineIsTakenLikeAnyOther()
{
    TEditorScratch scratch;
    const std::string cut = scratch.Touch("ab");
    scratch.Touch("abc");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    // The first line fills the text up to where the cut leaves ".../ab" of ".../abc".
    const std::string name = scratch.Path() + "/abc";
    // With limit L and a name of n characters the padding is L - 2 - (n - 1). The padding, the CR
    // LF and the first n - 1 characters of the name then make exactly L, so the final "c" falls
    // off and the existing ".../ab" is opened, while the padding line opens nothing. This assumes
    // one byte per character in the scratch path.
    const std::string padding(kHandOverCharacterLimit - 2 - (name.size() - 1), '-');
    form.AcceptHandedOverText(padding + "\r\n" + name + "\r\n");
    QTRY_COMPARE(form.OpenedFileNames(), TLines{cut});
}

// The drag carries an existing local file, a local file that does not exist and a web address.
// Both the drag enter and the drop must be accepted, and only the existing file is opened.
void TStartUpTest::DroppedFilesAreQueued()
{
    TEditorScratch scratch;
    const std::string dropped = scratch.Touch("dropped one.png");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped)),
                  QUrl::fromLocalFile(QString::fromStdString(scratch.Path() + "/gone.png")),
                  QUrl("https://example.invalid/x.png")});
    form.show();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(form.OpenedFileNames(), TLines{dropped});
}

// The inner block writes DisplaySplash as false and closes its store before a second store reads
// the same settings file and shows no splash.
void TStartUpTest::SplashFollowsDisplaySplash()
{
    TEditorScratch scratch;
    THeadlessMessageBoxes boxes;
    {
        TSettingsStore store(scratch.SettingsFile());
        QVERIFY(ShowStartSplash(store, boxes) != nullptr);
        store.Open(kLumbriskKeyPath);
        store.WriteBool("DisplaySplash", false);
        store.Close();
    }
    TSettingsStore store(scratch.SettingsFile());
    QVERIFY(ShowStartSplash(store, boxes) == nullptr);
    // The offscreen screen has colours enough: no warning about the graphics mode.
    QVERIFY(boxes.InfoCBoxRequests().empty());
}

// The inner scope closes and destroys the form and its store, so the next form must take the
// bounds from the settings file. QTRY_COMPARE waits for the window to report the new geometry
// before it is closed.
void TStartUpTest::WindowBoundsComeBackNextRun()
{
    TEditorScratch scratch;
    THeadlessMessageBoxes boxes;
    const QRect bounds(40, 30, 700, 500);
    {
        TSettingsStore store(scratch.SettingsFile());
        TMainForm form(store, boxes, {"lumbrisk"});
        form.show();
        form.setGeometry(bounds);
        QTRY_COMPARE(form.geometry(), bounds);
        form.close();
    }
    TSettingsStore store(scratch.SettingsFile());
    TMainForm again(store, boxes, {"lumbrisk"});
    QCOMPARE(again.geometry(), bounds);
}

}  // namespace lumbrisk

LUMBRISK_QT_TEST(lumbrisk::TStartUpTest)
#include "start_up_test.moc"
