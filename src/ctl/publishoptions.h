#pragma once
// The options of chromik-ctl publish: the broker, the topics, the stream and its
// buffer, security, commands from the control room.

#include <QString>

struct PublishOptions {
    QString broker;            // mqtt://HOST[:PORT] or mqtts://HOST[:PORT]
    QString prefix = "chromik";
    QString sensorId;          // empty: derived from the link
    double maxRate = 0;        // frames per second published at most; 0: every frame
    int buffer = 10000;        // frames kept while the broker is away or behind
    int qos = 0;
    int keepAlive = 10;        // seconds
    bool acceptCommands = false;
    bool insecure = false;     // commands without TLS or without authentication
    QString caFile, certFile, keyFile;
    QString user;
    QString passwordFile;      // else $CHROMIK_MQTT_PASSWORD
};

// The environment variable that may hold the broker password.
inline constexpr const char* PASSWORD_VARIABLE = "CHROMIK_MQTT_PASSWORD";
