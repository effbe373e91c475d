// Chat straight from the backend: room lists, messages and service actions, through a replaceable table of
// backend functions (the chat functions by default).
import { chatBackendApi, type ChatBackendApi } from '../backend-api';
import type { OutgoingMessage, RoomListOptions, RoomListResult } from '../backend-api';
import type { ChatMessage, ChatRoom } from '../records';

type ChatClient = Partial<ChatBackendApi> & Pick<ChatBackendApi, 'listMyChatRooms' | 'listRobotChatRooms' | 'listLineGroupChatRooms'>;

const noop = (): void => undefined;

export class BffChatRepository {
  private readonly client: ChatClient;

  constructor(client: Partial<ChatBackendApi> = {}) {
    this.client = { ...chatBackendApi, ...client };
  }

  private need<K extends keyof ChatBackendApi>(name: K): ChatBackendApi[K] {
    const fn = this.client[name];
    if (!fn) throw new Error(`BFF ${String(name)} 尚未实现`);
    return fn as ChatBackendApi[K];
  }

  listMyChatRooms = (options?: RoomListOptions) => this.client.listMyChatRooms(options);
  listRobotChatRooms = (options?: RoomListOptions) => this.client.listRobotChatRooms(options);
  listLineGroupChatRooms = (options?: RoomListOptions) => this.client.listLineGroupChatRooms(options);
  listBasicChatRooms = () => this.need('listBasicChatRooms')();
  getRoomById = (roomId: string) => this.need('getRoomById')(roomId);
  syncWeightedChatRooms: ChatBackendApi['syncWeightedChatRooms'] = (options) => this.need('syncWeightedChatRooms')(options);

  /** The refresh variant, else the plain list as one last page at the given time. */
  private async withRefresh(
    refresh: ((o?: RoomListOptions) => Promise<RoomListResult>) | undefined,
    plain: (o?: RoomListOptions) => Promise<ChatRoom[]>,
    options: RoomListOptions = {},
  ): Promise<RoomListResult> {
    if (refresh) return refresh(options);
    return { rooms: await plain(options), refreshTime: Math.max(0, options.refreshTime ?? 0), hasNextPage: false };
  }

  listMyChatRoomsWithRefresh = (o?: RoomListOptions) => this.withRefresh(this.client.listMyChatRoomsWithRefresh, this.client.listMyChatRooms, o);
  listRobotChatRoomsWithRefresh = (o?: RoomListOptions) => this.withRefresh(this.client.listRobotChatRoomsWithRefresh, this.client.listRobotChatRooms, o);
  listLineGroupChatRoomsWithRefresh = (o?: RoomListOptions) => this.withRefresh(this.client.listLineGroupChatRoomsWithRefresh, this.client.listLineGroupChatRooms, o);

  async countLineGroupChatRooms(): Promise<number> {
    return (await this.client.listLineGroupChatRooms()).length;
  }

  listRoomMessages(roomId: string, options: { localOnly?: boolean; sequence?: number; pageSize?: number } = {}): Promise<ChatMessage[]> {
    const { localOnly: _local, ...rest } = options;
    return this.need('listRoomMessages')(roomId, rest);
  }

  async prefetchRoomMessagesBatch(roomIds: string[]): Promise<Record<string, ChatMessage[]>> {
    return this.client.roomsMessageBatch ? this.client.roomsMessageBatch(roomIds) : {};
  }

  checkServiceRoom = (roomId: string) => this.need('serviceRoomCheck')(roomId);
  startService = (roomId: string) => this.need('agentStart')({ roomId });
  takeoverService = (roomId: string) => this.need('transferMake')(roomId);
  takeoverRobotService = (roomId: string) => this.need('transferRobotMake')(roomId);
  stopService = (request: Record<string, unknown>) => this.need('agentStop')(request);
  startHandover = (request: Record<string, unknown>) => this.need('transferStart')(request);
  cancelHandover = (roomId: string) => this.need('transferCancel')(roomId);
  completeHandover = (roomId: string) => this.need('transferComplete')(roomId);
  markRoomAsRead = (roomId: string) => this.need('readMessage')(roomId);
  listTransferReminders = (serviceNumberId: string) => this.need('transferList')(serviceNumberId);
  executeProcessCardAction = (input: { postbackData: unknown }) => this.need('executeProcessAction')(input.postbackData);
  processCardPage = (options: { refreshTime?: number; pageSize?: number }) => this.need('processCardList')(options);
  sendMessage = (message: OutgoingMessage) => this.need('sendMessage')(message);
  findMessage = (messageId: string, roomId: string) => this.need('findMessage')(messageId, roomId);

  forwardMessage(input: { roomId: string; messageId: string; fallbackInput?: OutgoingMessage }): Promise<ChatMessage> {
    if (this.client.forwardMessage) return this.client.forwardMessage({ roomId: input.roomId, messageId: input.messageId, fallbackMessage: input.fallbackInput });
    if (!input.fallbackInput) throw new Error('BFF forwardMessage 尚未实现');
    return this.need('sendMessage')(input.fallbackInput);
  }

  deleteMessageLocally = (roomId: string, messageId: string) => this.need('deleteMessage')(roomId, [messageId]);
  recallMessage = (roomId: string, messageId: string) => this.need('retractMessage')(roomId, messageId);

  listRoomFilterItems = async (): Promise<never[]> => [];
  searchMessages = async (): Promise<never[]> => [];
  searchAttachments = async (): Promise<never[]> => [];
  subscribeRoomMessages = (): (() => void) => noop;
  subscribeRoomMessageAcks = (): (() => void) => noop;
  subscribeAllRoomMessages = (): (() => void) => noop;
  syncTransferProcessCards = async (): Promise<number> => 0;
  updateRoomState = async (): Promise<void> => undefined;
}
