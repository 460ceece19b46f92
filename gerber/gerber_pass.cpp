#include "gerber/gerber_pass.h"

#include <cmath>

#include "platform/error_report.h"

double passProgress(std::int64_t readerRecord, std::int64_t fileLength) {
    return std::floor(static_cast<double>(readerRecord - 1) * 102400.0 /
                      static_cast<double>(fileLength + 1));
}

double passProgress(const GerberReader& reader) {
    return passProgress(reader.readerRecord, reader.file != nullptr ? reader.file->length : 0);
}

void stopNumberTooLarge(const RecordFile& file, const std::string& step) {
    throw FatalError(ErrorCode::kNumberTooLarge, file.name, "", step);
}
