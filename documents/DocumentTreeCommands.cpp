// The document commands of the catalogue tree's pop-up: each acts on the
// node the person points at in the "Documenti" branch (a type, a year, a
// customer or one stored document).

#include "documents/DocumentCommands.h"

#include "catalog/CatalogTree.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "documents/TFormTipi.h"
#include "platform/UserInteraction.h"
#include "printing/DocumentPrinting.h"
#include "shell/PrintCommands.h"
#include "shell/TFTarvello.h"

#include <QAction>
#include <QTreeWidget>

namespace documents {

// Pairs each pop-up item's object name with the handler it runs; a name the tree has no item for
// is skipped, and every handler runs inside guarded.
void DocumentCommands::wireTreePopup()
{
    const std::pair<const char *, void (DocumentCommands::*)()> items[] = {
        {"Nuovodocumento1", &DocumentCommands::Nuovodocumento1Click},
        {"Apridocumento1", &DocumentCommands::Apridocumento1Click},
        {"Cancelladocumento2", &DocumentCommands::Cancelladocumento2Click},
        {"Stampadocumento1", &DocumentCommands::Stampadocumento1Click},
    };
    for (const auto &[name, slot] : items) {
        QAction *item = catalog::CatalogTree::DocumentPopupItem(main(), QString::fromLatin1(name));
        if (!item)
            continue;
        // The slot is copied into a named capture because a structured binding cannot be captured
        // by a lambda before C++20.
        connect(item, &QAction::triggered, this, [this, slot = slot] { guarded([this, slot] { (this->*slot)(); }); });
    }
}

catalog::CatalogNodeData DocumentCommands::selectedTreeNode() const
{
    // With no tree view, nodeData is handed a null item rather than the current one.
    return catalog::CatalogTree::nodeData(m_host.main.TreeView1 ? m_host.main.TreeView1->currentItem() : nullptr);
}

// Only the type fields of the node are copied, with the description trimmed; the node's year,
// customer and number are left to the callers.
DocumentType DocumentCommands::nodeType(const catalog::CatalogNodeData &node)
{
    DocumentType type;
    type.code = node.docType;
    type.description = node.typeDescription.trimmed();
    type.causal = node.causal;
    type.kind = node.typeKind;
    type.vatInclusive = node.vatIncluded;
    return type;
}

// The document list of a type, year or customer node, in the given mode:
// the node's year (none on a type node) and its customer.
bool DocumentCommands::runNodeList(const catalog::CatalogNodeData &node, int mode)
{
    using catalog::CatalogTree;
    // A Year node lists its type in node.year for every customer; a Customer node adds its trimmed
    // customer code; a DocumentType node passes neither, so the list is not narrowed by year or
    // customer.
    return runDocumentList(nodeType(node), mode, node.kind == CatalogTree::DocumentType ? QString() : node.year,
                           node.kind == CatalogTree::Customer ? node.customerCode.trimmed() : QString());
}

void DocumentCommands::Nuovodocumento1Click()
{
    using catalog::CatalogTree;
    const catalog::CatalogNodeData node = selectedTreeNode();
    // The root falls straight through to the File menu's command, which does its own checks.
    if (node.kind == CatalogTree::DocumentsRoot) {
        FileNuovoExecute();
        return;
    }
    if (node.kind != CatalogTree::DocumentType && node.kind != CatalogTree::Year && node.kind != CatalogTree::Customer)
        return;
    // A false answer stops here, before any document is made, so the open one stays as it is.
    if (!SavePrompt())
        return;
    // The type's document in the node's year (the working year on a type),
    // for the node's customer.
    const QString year = node.kind == CatalogTree::DocumentType ? main().GetWorkingYear() : node.year;
    // Only a Customer node fixes the customer; the other kinds leave it empty.
    const QString customer = node.kind == CatalogTree::Customer ? node.customerCode.trimmed() : QString();
    CreateDocument(nodeType(node), year, customer, {}, {}, {}, m_host.session().NrInt());
    afterNewDocument();
}

void DocumentCommands::Apridocumento1Click()
{
    using catalog::CatalogTree;
    const catalog::CatalogNodeData node = selectedTreeNode();
    switch (node.kind) {
    case CatalogTree::DocumentsRoot:
        FileApriExecute();
        return;
    case CatalogTree::DocumentType:
    case CatalogTree::Year:
    case CatalogTree::Customer:
        // Mode 0 opens the list of the node's documents; the list is shown only when the save
        // prompt lets the command go on.
        if (SavePrompt())
            runNodeList(node, 0);
        return;
    case CatalogTree::Document:
        break;
    default:
        return;
    }
    // The save prompt comes only once the node is known to be a single stored document.
    if (!SavePrompt())
        return;
    const DocumentType type = nodeType(node);
    // The warning only informs; the document is opened all the same.
    if (type.vatInclusive)
        main().ShowWarning(QStringLiteral("Si sta aprendo un documento il cui dettaglio è IVA compresa."));
    core::DocumentSession &session = m_host.session();
    if (!m_host.store().OpenDocument(session.NrInt(), node.number, type.code, type.description, type.vatInclusive)) {
        main().ShowWarning(QStringLiteral("Il documento selezionato non può essere aperto."));
        return;
    }
    PositionHeader();
    ShowHypotheticalTotal();
}

void DocumentCommands::Cancelladocumento2Click()
{
    using catalog::CatalogTree;
    const catalog::CatalogNodeData node = selectedTreeNode();
    switch (node.kind) {
    case CatalogTree::DocumentsRoot:
        FileCancellaExecute();
        return;
    case CatalogTree::DocumentType:
    case CatalogTree::Year:
    case CatalogTree::Customer:
        // Mode 3 shows the node's list for deletion; unlike a single document, no confirmation is
        // asked here.
        runNodeList(node, 3);
        return;
    case CatalogTree::Document:
        break;
    default:
        return;
    }
    // The question comes first, so refusing to delete the open document is said only after a yes.
    if (!m_host.ui()->askYesNo(QStringLiteral("Vuoi veramente cancellare il documento?")))
        return;
    if (node.number == m_host.session().NrInt()) {
        main().ShowWarning(QStringLiteral("Non posso cancellare il documento corrente."));
        return;
    }
    const bool deleted = m_host.store().DeleteDocument(node.number);
    // The open document's header is where it was.
    PositionHeader();
    // The Documents branch is cleared only when the store reports the deletion done.
    if (deleted)
        clearDocumentsNode();
}

void DocumentCommands::Stampadocumento1Click()
{
    const catalog::CatalogNodeData node = selectedTreeNode();
    // Only a single document node prints; if no print commands are found under the main window,
    // nothing happens.
    if (node.kind != catalog::CatalogTree::Document)
        return;
    // The document of the node as it is stored, not the open one.
    if (auto *print = main().findChild<shell::PrintCommands *>())
        printing::DocumentPrinting(print->services()).PrintStoredDocument(node.number);
}

} // namespace documents
