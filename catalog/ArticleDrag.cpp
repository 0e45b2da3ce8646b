/*
 * Packs the name of an article drag's source widget into mime data of its own type and reads it
 * back. The drag runs either through Qt's QDrag or through a replaceable runner kept in a
 * function-local static.
 */
#include "catalog/ArticleDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include <memory>

namespace catalog::ArticleDrag {

QString MimeType()
{
    return QStringLiteral("application/x-tarvello-articolo");
}

QMimeData *MakeData(const QString &source)
{
    auto *data = new QMimeData;
    data->setData(MimeType(), source.toLatin1());
    return data;
}

QString SourceOf(const QMimeData *data)
{
    if (!data || !data->hasFormat(MimeType()))
        return {};
    return QString::fromLatin1(data->data(MimeType()));
}

std::function<void(QWidget *, const QMimeData &)> &Runner()
{
    static std::function<void(QWidget *, const QMimeData &)> runner;
    return runner;
}

void Start(QWidget *from, const QString &source)
{
    // With a runner set, the data lives only for the runner's call and the unique_ptr deletes it.
    // Otherwise QDrag takes ownership of it, and exec blocks until the drag ends.
    if (Runner()) {
        const std::unique_ptr<QMimeData> data(MakeData(source));
        Runner()(from, *data);
        return;
    }
    auto *drag = new QDrag(from);
    drag->setMimeData(MakeData(source));
    drag->exec(Qt::CopyAction);
}

} // namespace catalog::ArticleDrag
