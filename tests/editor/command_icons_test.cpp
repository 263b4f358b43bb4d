// The commands' pictures: every command that shows one gets a drawing that is there at toolbar
// size, no two kinds of picture look alike, and every drawing compiled into the program renders.
#include <map>
#include <set>
#include <utility>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include "editor/command_icons.h"
#include "editor/command_table.h"
#include "tests/editor/qt_test_registry.h"

namespace lumbrisk {

namespace {

constexpr int kToolbarSize = 24;

QString CommandName(const TCommandInfo& command)
{
    return QString::fromUtf8(command.Name.data(), static_cast<qsizetype>(command.Name.size()));
}

QImage Picture(const QIcon& icon)
{
    return icon.pixmap(QSize(kToolbarSize, kToolbarSize)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Rendered(QSvgRenderer& renderer)
{
    QImage image(kToolbarSize, kToolbarSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// Pixels at least half opaque: a picture that is all but empty at toolbar size has few.
int SolidPixels(const QImage& image)
{
    int solid = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            solid += qAlpha(image.pixel(x, y)) >= 128 ? 1 : 0;
    return solid;
}

// A tenth of the square: even an outline with little fill covers more.
constexpr int kLeastSolidPixels = kToolbarSize * kToolbarSize / 10;

}  // namespace

class TCommandIconsTest : public QObject {
    Q_OBJECT

private slots:
    void commandsWithAPictureShowOne();
    void kindsOfPictureLookDifferent();
    void everyKindOfPictureIsUsed();
    void everyDrawingRenders();
};

void TCommandIconsTest::commandsWithAPictureShowOne()
{
    for (const TCommandInfo& command : CommandTable()) {
        const QString name = CommandName(command);
        const QIcon icon = CommandIcon(command);
        const bool shows = command.Icon != TCommandIcon::None || command.Toolbar != TToolbar::None;
        QVERIFY2(icon.isNull() == !shows, qPrintable(name));
        if (shows)
            QVERIFY2(SolidPixels(Picture(icon)) >= kLeastSolidPixels, qPrintable(name));
    }
}

void TCommandIconsTest::kindsOfPictureLookDifferent()
{
    // Each kind's picture with the first command that shows it.
    std::map<TCommandIcon, std::pair<QString, QImage>> pictures;
    for (const TCommandInfo& command : CommandTable())
        if (command.Icon != TCommandIcon::None)
            pictures.try_emplace(command.Icon, CommandName(command), Picture(CommandIcon(command)));
    for (auto first = pictures.begin(); first != pictures.end(); ++first)
        for (auto second = std::next(first); second != pictures.end(); ++second)
            QVERIFY2(first->second.second != second->second.second,
                     qPrintable(first->second.first + QStringLiteral(" and ") + second->second.first));
}

void TCommandIconsTest::everyKindOfPictureIsUsed()
{
    std::set<TCommandIcon> used;
    for (const TCommandInfo& command : CommandTable())
        used.insert(command.Icon);
    for (std::size_t kind = 1; kind < kCommandIconCount; ++kind)
        QVERIFY2(used.count(static_cast<TCommandIcon>(kind)) == 1, qPrintable(QString::number(kind)));
}

void TCommandIconsTest::everyDrawingRenders()
{
    const QDir folder(QStringLiteral(":/icons"));
    const QStringList files = folder.entryList({QStringLiteral("*.svg")}, QDir::Files);
    // One drawing for each kind of picture but None: a drawing left over is used by nothing.
    QCOMPARE(static_cast<std::size_t>(files.size()), kCommandIconCount - 1);
    for (const QString& file : files) {
        QSvgRenderer renderer(folder.filePath(file));
        QVERIFY2(renderer.isValid(), qPrintable(file));
        QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, kToolbarSize, kToolbarSize));
        QVERIFY2(SolidPixels(Rendered(renderer)) >= kLeastSolidPixels, qPrintable(file));
    }
}

}  // namespace lumbrisk

LUMBRISK_QT_TEST(lumbrisk::TCommandIconsTest)
#include "command_icons_test.moc"
