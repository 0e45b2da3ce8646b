// make_splash <file.jpg>
// Writes the splash picture shipped beside the programs: the one the splash
// window draws, as a JPEG file. Run by the build.
#include "shell/Splash.h"

#include <QApplication>
#include <QPixmap>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "Uso: make_splash <file.jpg>" << Qt::endl;
        return 2;
    }
    if (!shell::TFSplash::DrawnPicture(QStringLiteral(TARVELLO_VERSION)).save(args.at(1), "JPG", 90)) {
        QTextStream(stderr) << "Impossibile scrivere " << args.at(1) << Qt::endl;
        return 1;
    }
    return 0;
}
