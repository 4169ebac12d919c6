#include "ListSaving.h"

#include "ListSignature.h"
#include "ListSigning.h"
#include "PendingFile.h"
#include "SignatureFilesBeside.h"

#include <optional>
#include <unistd.h>

namespace jiaoyan {
namespace {

// The signature, made beside the temporary list where the lookup of a list's
// signature finds it, and checked there.
bool signPending(const ListSave& save, const PendingFile& list, PendingFile& signature, SavedList& saved) {
    if (!signature.created()) {
        saved.error = signature.error();
        return false;
    }
    const ListSigning signing = signListFile(list.path(), save.localUser, save.gnupgHome);
    saved.cancelled = signing.cancelled;
    if (!signing.ok) {
        saved.error = signing.error;
        return false;
    }
    if (!signature.write(signing.signature)) {
        saved.error = signature.error();
        return false;
    }
    const SignedList checked =
        checkListSignature(list.path(), save.bytes, detachedSignaturesOf(list.path()), {}, save.gnupgHome);
    // Only the new signature file is judged here: a stale one the user chose to keep
    // beside the list is not this save's to answer for.
    const Signature* failing = nullptr;
    bool good = false;
    for (const Signature& s : checked.signature.signatures) {
        if (s.file != signature.path())
            continue;
        if (s.status == Signature::Status::Good)
            good = true;
        else if (!failing)
            failing = &s;
    }
    if (checked.signature.form != ListSignature::Form::Detached || !good || failing) {
        saved.error =
            failing && !failing->reason.empty()
                ? Phrase::row("the new signature does not check: {reason}", {{"reason", failing->reason}})
                : Phrase::row("the new signature does not check");
        return false;
    }
    saved.signer = signing.signer;
    return true;
}

} // namespace

SavedList saveList(const ListSave& save) {
    SavedList saved;
    PendingFile list(save.listPath);
    if (!list.created() || !list.write(save.bytes)) {
        saved.error = list.error();
        return saved;
    }
    const std::string signaturePath = save.listPath + ".asc";
    std::optional<PendingFile> signature;
    if (save.sign) {
        signature.emplace(signaturePath, list.path() + ".asc");
        if (!signPending(save, list, *signature, saved))
            return saved;
    }
    if (!list.putInPlace()) {
        saved.error = list.error();
        return saved;
    }
    if (signature && !signature->putInPlace()) {
        // The new list must not stand beside an old signature of another list.
        ::unlink(signaturePath.c_str());
        saved.error = signature->error();
        return saved;
    }
    saved.saved = true;
    if (signature)
        saved.signaturePath = signaturePath;
    return saved;
}

} // namespace jiaoyan
