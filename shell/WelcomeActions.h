#pragma once

#include <QString>

#include <functional>

namespace shell {

// What the welcome dialog asks of the program to begin work on a document.
// The main window implements it over its document commands and the document
// store; each routine returns true when a document is open afterwards.
class IWelcomeActions {
public:
    virtual ~IWelcomeActions() = default;

    // The open-document dialog (type chooser, then the document list).
    virtual bool OpenDocumentDialog() = 0;
    // The new-document dialog with nothing preset.
    virtual bool NewDocumentDialog() = 0;
    // Opens a stored document by its internal number, with no previous
    // document to release.
    virtual bool OpenDocument(int internalNumber, const QString &type, const QString &typeDescription,
                              bool vatInclusive) = 0;
};

// The actions as callables, for wiring without a class of one's own. A
// routine that is not wired opens nothing.
class WelcomeActions : public IWelcomeActions {
public:
    std::function<bool()> openDocumentDialog;
    std::function<bool()> newDocumentDialog;
    std::function<bool(int, const QString &, const QString &, bool)> openDocument;

    bool OpenDocumentDialog() override { return openDocumentDialog && openDocumentDialog(); }
    bool NewDocumentDialog() override { return newDocumentDialog && newDocumentDialog(); }
    bool OpenDocument(int internalNumber, const QString &type, const QString &typeDescription,
                      bool vatInclusive) override
    {
        return openDocument && openDocument(internalNumber, type, typeDescription, vatInclusive);
    }
};

} // namespace shell
