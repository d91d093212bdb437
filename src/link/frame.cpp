/*
 * Encodes and decodes the sensor's frames in buffers the caller owns. BuildFrame copies payload
 * words into the transmit buffer low byte first, then calls WriteHeader, which needs the payload
 * already in place because the header carries the payload's CRC. On receipt, HeaderIsCorrect
 * checks the sync byte and the CRC residue, DecodeHeader reads the fields without further checks,
 * and UnpackWords turns the payload back into words. Every CRC goes through one byte-wise table
 * that is built once.
 */
#include "link/frame.h"

#include <algorithm>

// The table is filled on the first call only and shared by every later one. Each entry is the
// result of eight shift-and-XOR steps on one byte value.
const std::array<uint8_t, 256>& Crc8Table() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            uint8_t c = static_cast<uint8_t>(i);
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? static_cast<uint8_t>((c >> 1) ^ 0x8C) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Any byte value not listed here yields "UNKNOWN", including values the enum does not name.
const char* OrderName(uint8_t order) {
    switch (order) {
        case ERROR_ANSWER:
            return "ERROR ANSWER";
        case ORDER_SEND_PARAMETERS:
            return "SEND PARAMETERS";
        case ORDER_GET_PARAMETERS:
            return "GET PARAMETERS";
        case ORDER_SAVE_EEPROM:
            return "SAVE EEPROM";
        case ORDER_LOAD_EEPROM:
            return "LOAD EEPROM";
        case ORDER_GET_FIRMWARE:
            return "GET FIRMWARE";
        case ORDER_GET_DATA:
            return "GET DATA";
        case ORDER_TRIGGERED_SEND:
            return "TRIGGERED SEND";
        case ORDER_CALC_OFFSET:
            return "CALC OFFSET";
        case ORDER_SEND_CALIBRATION:
            return "SEND CALIBRATION";
        case ORDER_GET_CALIBRATION:
            return "GET CALIBRATION";
        case ORDER_SELF_CALIBRATION:
            return "SELF CALIBRATION";
        case ORDER_GET_CYCLE_TIME:
            return "GET CYCLE TIME";
        case ORDER_SCOPE_SCAN:
            return "SCOPE SCAN";
        case ORDER_SET_BAUDRATE:
            return "SET BAUDRATE";
        case ORDER_GET_HARDWARE_INFO:
            return "GET HARDWARE INFO";
    }
    return "UNKNOWN";
}

uint8_t Crc8(const uint8_t* bytes, int start, int count) {
    const auto& table = Crc8Table();
    uint8_t crc = CRC_START;
    // Each byte costs one table lookup instead of eight bit steps. A count of 0 returns CRC_START
    // unchanged.
    for (int i = 0; i < count; ++i) crc = table[crc ^ bytes[start + i]];
    return crc;
}

void WriteHeader(uint8_t* frame, uint8_t order, uint16_t param, uint16_t byteLength) {
    frame[0] = SYNC_BYTE;
    frame[1] = order;
    frame[2] = param & 0xFF;
    frame[3] = param >> 8;
    frame[4] = byteLength & 0xFF;
    frame[5] = byteLength >> 8;
    // The payload CRC must be written before byte 7, because the header CRC covers bytes 0..6,
    // this one included.
    frame[6] = Crc8(frame, HEADER_BYTES, byteLength);  // 0xAA for an empty payload
    frame[7] = Crc8(frame, 0, 7);
}

int BuildFrame(FrameBuffers& buffers, uint8_t order, int wordCount, uint16_t param,
               uint16_t byteLength) {
    byteLength = std::min<uint16_t>(byteLength, MAX_PAYLOAD_BYTES);
    // Example: byteLength 6 with wordCount 10 clamps to 3 words, and a negative wordCount becomes
    // 0.
    wordCount = std::clamp(wordCount, 0, byteLength / 2);
    uint8_t* payload = buffers.transmit + HEADER_BYTES;
    for (int k = 0; k < wordCount; ++k) {
        payload[2 * k] = buffers.payloadWords[k] & 0xFF;
        payload[2 * k + 1] = buffers.payloadWords[k] >> 8;
    }
    WriteHeader(buffers.transmit, order, param, byteLength);
    return HEADER_BYTES + byteLength;
}

bool HeaderIsCorrect(const uint8_t* header) {
    return Crc8(header, 0, HEADER_BYTES) == 0 && header[0] == SYNC_BYTE;
}

AnswerHeader DecodeHeader(const uint8_t* header) {
    AnswerHeader h;
    h.order = header[1];
    // Param and length are little-endian. Nothing here validates the header, so callers check it
    // first.
    h.param = static_cast<uint16_t>(header[2] | header[3] << 8);
    h.length = static_cast<uint16_t>(header[4] | header[5] << 8);
    h.dataCrc = header[6];
    return h;
}

void UnpackWords(const uint8_t* bytes, int byteLength, uint16_t* words, int maxWords) {
    // An odd trailing byte is ignored: a byteLength of 7 yields 3 words.
    const int count = std::min(byteLength / 2, maxWords);
    for (int k = 0; k < count; ++k)
        words[k] = static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
}
