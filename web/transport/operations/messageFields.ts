/** The fields of one message as the message batch selects them; every message document asks for these. */
export const MESSAGE_ITEM_FIELDS =
  'id type sourceType senderName senderId accountId sendTime roomId sequence tenantId osType channel appointChannel content tag themeId nearMessageId sessionId channelMessageId excludeMemberIds recipientId recipientAccountId flag';
