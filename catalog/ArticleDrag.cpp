#include "catalog/ArticleDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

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

void Start(QWidget *from, const QString &source)
{
    auto *drag = new QDrag(from);
    drag->setMimeData(MakeData(source));
    drag->exec(Qt::CopyAction);
}

} // namespace catalog::ArticleDrag
