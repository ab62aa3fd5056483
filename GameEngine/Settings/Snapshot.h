#pragma once
// Snapshot: the base of every class whose state is saved or enters the checksum peers compare.
// The class describes its state once, in xfer, against an abstract transfer; the same code then
// saves, loads or checksums it depending on the transfer it is handed.
//
// The rule every xfer follows:
//  1. Declare a current version, starting at 1, raised whenever the saved layout changes.
//  2. Call xferVersion with a variable holding it: saving writes it, loading replaces it by the
//     stored version (a stored version above the current one fails with
//     XFER_STATUS_VERSION_TOO_NEW; older versions load).
//  3. Call the base class's xfer (each level of a hierarchy owns one version byte).
//  4. Transfer the own fields in a fixed order; a field added in version n only when the version in
//     hand is at least n, else it gets a default of the class's choice.
//  5. Transfer references as ObjectID, DrawableID or names, never as pointers, and resolve them in
//     loadPostProcess once every object exists.
//  6. Rebuild what is derived (caches, registrations, pointers) in loadPostProcess.
//  7. Only mode-dependent code asks Xfer::mode; plain field transfers never do.

class Xfer;

class Snapshot {
public:
    virtual ~Snapshot() = default;

    // Feeds the state into a checksum transfer; what a class folds in is its own choice (often
    // nothing, or its base's crc).
    virtual void crc(Xfer& xfer) = 0;
    // Saves, loads or checksums the state.
    virtual void xfer(Xfer& xfer) = 0;
    // Called once after the whole save game has been read.
    virtual void loadPostProcess() = 0;
};
