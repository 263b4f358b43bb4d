/*
 * Shows the editor's start-up splash: a gradient picture with the title drawn in code, centred on
 * the primary screen and faded in. Before that, a screen with few colours triggers a warning that
 * can be suppressed. The DisplaySplash setting decides whether a splash is shown at all. The
 * caller owns the returned widget and closes it.
 */
#include "editor/start_splash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSplashScreen>

#include "common/info_cbox.h"

namespace lumbrisk {

namespace {

constexpr int kSplashWidth = 420;
constexpr int kSplashHeight = 220;
constexpr int kFadeMilliseconds = 200;
constexpr int kMinimumScreenDepth = 15;

QPixmap SplashPicture()
{
    QPixmap picture(kSplashWidth, kSplashHeight);
    QPainter painter(&picture);
    QLinearGradient background(0, 0, 0, kSplashHeight);
    background.setColorAt(0, QColor(0x1d, 0x3f, 0x66));
    background.setColorAt(1, QColor(0x0b, 0x1a, 0x2c));
    painter.fillRect(picture.rect(), background);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 50, kSplashWidth, 50), Qt::AlignCenter, QStringLiteral("Quorvane Lumbrisk"));
    font.setPixelSize(14);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 110, kSplashWidth, 30), Qt::AlignCenter,
                     QStringLiteral("JPEG compression under fine control"));
    painter.end();
    return picture;
}

}  // namespace

std::unique_ptr<QWidget> ShowStartSplash(TSettingsStore& store, TMessageBoxes& messageBoxes)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, both the depth check and the centring are skipped.
    if (screen != nullptr && screen->depth() < kMinimumScreenDepth)
        ShowInfoCBox(messageBoxes, store, kFewColorsWarning, kLumbriskKeyPath, "ClrMes", 1, 0, 0, 0);

    // The program key is opened here, so the read below does not depend on which key is current
    // after the warning.
    store.Open(kLumbriskKeyPath);
    const bool wanted = store.ReadBool("DisplaySplash", true);
    if (!wanted)
        return nullptr;
    auto splash = std::make_unique<QSplashScreen>(SplashPicture());
    if (screen != nullptr)
        splash->move(screen->geometry().center() - splash->rect().center());
    // The splash starts fully transparent, so the opaque picture never flashes before the fade
    // raises the opacity to 1.
    splash->setWindowOpacity(0.0);
    splash->show();
    // The animation is a child of the splash and deletes itself when it stops, so closing the
    // splash early also frees it.
    auto* fade = new QPropertyAnimation(splash.get(), "windowOpacity", splash.get());
    fade->setDuration(kFadeMilliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    return splash;
}

}  // namespace lumbrisk
