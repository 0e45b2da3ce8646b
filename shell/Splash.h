#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace platform {
class IUserInteraction;
}

namespace shell {

// The window shown while the program creates its windows at start-up: a
// picture and a bar that moves one step for each window created. The picture
// is "splash.jpg" in the given folder (the folder of the program file, where
// it is shipped); when it is missing or cannot be read, that is said and a
// picture drawn here with the program's name and version takes its place.
class TFSplash : public QWidget {
    Q_OBJECT
public:
    // ui shows the message of a splash.jpg that cannot be read (may be null).
    explicit TFSplash(const QString &programFolder, platform::IUserInteraction *ui = nullptr,
                      const QString &version = QStringLiteral(TARVELLO_VERSION), QWidget *parent = nullptr);

    // Loads the picture, centres the window on the screen and shows it painted.
    void FormShow();
    // One step of the bar, painted at once.
    void Step();

    // The picture drawn when there is no splash.jpg.
    static QPixmap DrawnPicture(const QString &version, const QSize &size = QSize(480, 260));

    QLabel *Image1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

private:
    QString m_programFolder;
    platform::IUserInteraction *m_ui;
    QString m_version;
};

} // namespace shell
