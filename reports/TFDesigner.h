#pragma once

#include "reports/ReportLayout.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class IUserInteraction;
}
namespace ui {
class NumberBox;
}

namespace reports {

class DesignCanvas;
class IReportDialogs;
class ReportData;

// A field the designer offers: what the user sees ("Testata.Ragione sociale")
// and what the item is bound to ("Testata.RAGSOC").
struct DesignerField {
    QString alias;
    QString binding;
};

// The report designer: bands and their items on a page drawn to scale,
// properties of the chosen item or band, fields picked by their aliases,
// templates opened, saved and saved under a new name. After it closes,
// fileName() is the template's current file (a new one after "Salva con nome").
class TFDesigner : public QDialog {
    Q_OBJECT
public:
    TFDesigner(IReportDialogs &dialogs, platform::IUserInteraction *ui, QWidget *parent = nullptr);
    ~TFDesigner() override;

    void setFields(const QList<DesignerField> &fields);
    // A caption of the caller's that the window keeps whatever file it shows;
    // without one the caption names the file.
    void setCaption(const QString &caption);
    // Starts from a layout (a new empty one when none is given).
    void setReport(const ReportLayout &layout, const QString &fileName = {});
    // Opens a template file; a damaged one is reported and changes nothing.
    bool openFile(const QString &path);
    void newReport();
    const ReportLayout &report() const { return m_layout; }
    QString fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    // "Anteprima": runs the layout as it stands over the caller's data.
    std::function<void(const ReportLayout &)> preview;
    // Where "Apri..." and "Salva con nome" start while the report has no file
    // in an existing folder: the folder of the program's templates.
    QString templateFolder;

    // Selection: a band (item -1) or an item of a band.
    void select(int band, int item = -1);
    int selectedBand() const { return m_band; }
    int selectedItem() const { return m_item; }

    // Adding: a band of the type chosen in NewBandType; items into the chosen band.
    void addBand(BandType type, const QString &group = {});
    void addItem(ItemKind kind);

    // Controls, named for tests.
    QTreeWidget *Bands;
    QComboBox *NewBandType, *ItemField, *ItemFormat, *ItemAlign, *ItemVariable;
    QPushButton *NewButton, *OpenButton, *SaveButton, *SaveAsButton, *PreviewButton, *CloseButton;
    QPushButton *AddBandButton, *AddLabelButton, *AddFieldButton, *AddSumButton, *AddSystemButton, *AddLineButton,
        *AddRectButton, *RemoveButton;
    QLineEdit *ItemText, *ReportName;
    ui::NumberBox *ItemX, *ItemY, *ItemWidth, *ItemHeight, *FontSize, *BandHeight;
    QCheckBox *Bold, *Italic, *Wrap;

public Q_SLOTS:
    bool Save();
    bool SaveAs();
    void Open();
    void Remove();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void rebuildTree();
    void showProperties();
    void applyProperties();
    void changed();
    ReportItem *currentItem();
    bool askToSave();
    QString fieldAlias(const QString &binding) const;
    friend class DesignCanvas;
    void moveItem(int band, int item, const QPointF &to);

    IReportDialogs &m_dialogs;
    platform::IUserInteraction *m_ui;
    ReportLayout m_layout;
    QString m_fileName;
    QString m_caption;
    // The file or folder the file dialogs start from.
    QString startPath() const;
    QList<DesignerField> m_fields;
    DesignCanvas *m_canvas = nullptr;
    int m_band = -1, m_item = -1;
    bool m_modified = false;
    bool m_loading = false;
};

// Opens the designer on a layout, its fields those of a data set and its
// preview the layout run over that data; gives the file the template was
// saved to (empty when it never was).
QString DesignReport(const ReportLayout &layout, const QString &fileName, ReportData &data, IReportDialogs &dialogs,
                     platform::IUserInteraction *ui, QWidget *parent);

} // namespace reports
