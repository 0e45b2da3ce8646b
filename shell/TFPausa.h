#pragma once

#include <QWidget>

class QLabel;

namespace shell {

// The index-wait window: "Indicizzazione in corso .... Attendere prego." It
// stays above the other windows, has no buttons in its title bar and no
// behaviour of its own; the main window shows it while it rebuilds the
// price-list indexes and hides it afterwards.
class TFPausa : public QWidget {
    Q_OBJECT
public:
    explicit TFPausa(QWidget *parent = nullptr);

    // Shows the window and paints it at once, before the work starts.
    void ShowNow();

    QLabel *Label1 = nullptr;
};

} // namespace shell
