#include "translator/layer_file.h"

#include <sys/stat.h>

#include <cerrno>

RecordFile openLayerFile(const std::string& name, const std::string& step) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0 && errno == ENOENT) return emptyRecordFile(name);
    return openRecordFile(name, step);
}

bool layerFileMissing(const RecordFile& file) {
    // Every layer found on disk is read through its descriptor.
    return file.fd < 0;
}
