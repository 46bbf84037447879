#pragma once

#include "analysis/GenerateRequest.h"

#include <QList>
#include <QString>

// One message of a conversation with the model, as the chat endpoint takes it.
struct ChatMessage
{
    enum class Role { User, Assistant };

    Role role = Role::User;
    QString content;

    friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

// A streamed chat request: the conversation so far, ending in the user's new message, with the
// same options a generate request takes.
struct ChatRequest
{
    QString model;
    QList<ChatMessage> messages;
    GenerateOptions options;
};
