/*
 * Builds the annotation store from the program's folder, passing on a failure to find that folder.
 */
#include "cli/chosen_store.h"

#include "common/program_folder.h"
#include "labdb/annotation_store_choice.h"

namespace virelo {

Result<std::unique_ptr<AnnotationStore>> ChosenStore() {
    Result<std::string> folder = ProgramFolder();
    if (!folder)
        return folder.status();
    return MakeAnnotationStore(folder.value());
}

Result<std::unique_ptr<AnnotationStore>> ChosenStoreToRead() {
    Result<std::unique_ptr<AnnotationStore>> store = ChosenStore();
    // A successful result holding null means nothing is stored, so callers must test the pointer
    // as well as the result.
    if (store && !store.value()->isPresent())
        store.value().reset();
    return store;
}

}  // namespace virelo
