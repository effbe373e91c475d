// Business tasks (each a room of its own, tied to a customer's room) and the agent's personal memos.
import { envelopes } from './envelopes.mjs';
import { accountsOfTenant, pushLater } from './push.mjs';
import { cursorPage, failed, live, newId, nextMark, ok } from './store.mjs';
import { refuse, withViewer } from './viewer.mjs';

function taskOut(tenant, task) {
  const contact = tenant.contacts[task.contactId];
  const room = tenant.rooms[task.id];
  return {
    ...task,
    contactInfo: contact ? { id: contact.id, name: contact.name, avatarId: contact.avatarId } : null,
    lastMessage: room?.lastMessage ? { content: room.lastMessage.content, sourceType: room.lastMessage.sourceType, sendTime: room.lastMessage.sendTime } : null,
  };
}

// A task is named by its id (its room) or by its business id, as the client's writes name it.
const liveTask = (tenant, id) => {
  const task = tenant.tasks[id] ?? Object.values(tenant.tasks).find((t) => t.businessId === id);
  if (!task) refuse('任務不存在', 'BUSINESS_NOT_FOUND');
  if (task.status === 'Delete') refuse('任務已刪除', 'ALREADY_DELETED');
  return task;
};

const TASK_FIELDS = { name: 'businessName', description: 'businessDescription', endTime: 'businessEndTime', mainRoomId: 'mainRoomId' };
const TASK_STATUS = { Complete: 'Complete', Progress: 'Progress' };

function nextBusinessId(tenant) {
  const numbers = Object.values(tenant.tasks).map((t) => Number(/(\d+)$/.exec(t.businessId)?.[1] ?? 0));
  return `BIZ-${String(Math.max(0, ...numbers) + 1).padStart(4, '0')}`;
}

/** Everyone in the team learns of a task's change, as the service announces it. */
function announceTask(ctx, viewer, event, task) {
  pushLater(ctx.state, accountsOfTenant(ctx.state.workspace, viewer.tenantId), envelopes.business({ tenantId: viewer.tenantId, event, task }));
}

const todosOf = (viewer) => Object.values(viewer.tenant.todos).filter((t) => t.accountId === viewer.accountId);

function ownTodo(viewer, id) {
  const todo = viewer.tenant.todos[id];
  if (!todo || todo.accountId !== viewer.accountId || !live(todo)) refuse('Todo 不存在', 'TODO_NOT_FOUND');
  return todo;
}

const publicTodo = ({ accountId: _owner, ...todo }) => todo;

function announceTodo(ctx, viewer, event, todo) {
  pushLater(ctx.state, [viewer.accountId], envelopes.todo({ tenantId: viewer.tenantId, event, todo: publicTodo(todo) }));
}

export const workHandlers = {
  BusinessList: withViewer((viewer, request) => {
    const page = cursorPage(viewer.ws, Object.values(viewer.tenant.tasks), { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize: 500 });
    return ok({ ...page, items: page.items.map((t) => taskOut(viewer.tenant, t)) });
  }),
  CreateBusiness: withViewer((viewer, request) => {
    const name = typeof request.name === 'string' ? request.name.trim() : '';
    if (!name) refuse('任務名稱不可為空', 'BUSINESS_NAME_REQUIRED');
    const main = viewer.tenant.rooms[request.mainRoomId];
    if (!main) refuse('關聯聊天室不存在', 'ROOM_NOT_FOUND');
    const mark = nextMark(viewer.ws);
    const id = newId(viewer.ws, 'room-task');
    viewer.tenant.rooms[id] = {
      id, tenantId: viewer.tenantId, name, type: 'BUSINESS', status: 'my_chat_room', businessId: '', unreadCount: 0, isTop: false, isMute: false, memberCount: 1,
      lastSequence: 0, lastMessage: null, updateTime: mark, avatarId: '', homePagePicId: '',
    };
    viewer.tenant.messages[id] = [];
    const creator = viewer.tenant.employees[viewer.memberId];
    viewer.tenant.members[id] = [{
      id: `${id}:${viewer.memberId}`, memberId: viewer.memberId, accountId: viewer.accountId, type: 'User', status: 'Enable', privilege: 'Owner', roomId: id, tenantId: viewer.tenantId,
      ...(creator ? { userInfo: { id: viewer.memberId, name: creator.name, avatarId: creator.avatarId } } : {}), updateTime: mark,
    }];
    const task = {
      id, businessId: nextBusinessId(viewer.tenant), businessName: name, businessDescription: request.description ?? '', businessStatus: 'Progress',
      businessEndTime: Number(request.endTime) || mark, businessCompleteTime: null, ownerId: viewer.accountId, mainRoomId: main.id, createTime: mark,
      updateTime: mark, unreadCount: 0, isWarning: false, status: 'Enable', contactId: main.contactId ?? null,
    };
    viewer.tenant.rooms[id].businessId = task.businessId;
    viewer.tenant.tasks[id] = task;
    return ok(taskOut(viewer.tenant, task));
  }),
  UpdateBusiness: withViewer((viewer, request, _v, ctx) => {
    const task = liveTask(viewer.tenant, request.id);
    for (const [key, field] of Object.entries(TASK_FIELDS)) if (request[key] !== undefined) task[field] = request[key];
    const mark = nextMark(viewer.ws);
    if (TASK_STATUS[request.status]) {
      task.businessStatus = TASK_STATUS[request.status];
      task.businessCompleteTime = task.businessStatus === 'Complete' ? mark : null;
    }
    task.updateTime = mark;
    announceTask(ctx, viewer, 'Update', task);
    return ok(true);
  }),
  CompleteBusiness: withViewer((viewer, _request, variables, ctx) => {
    const task = liveTask(viewer.tenant, variables.id);
    const mark = nextMark(viewer.ws);
    Object.assign(task, { businessStatus: 'Complete', businessCompleteTime: mark, updateTime: mark });
    announceTask(ctx, viewer, 'Complete', task);
    return ok(true);
  }),
  DeleteBusiness: withViewer((viewer, _request, variables, ctx) => {
    const task = liveTask(viewer.tenant, variables.id);
    Object.assign(task, { status: 'Delete', updateTime: nextMark(viewer.ws) });
    announceTask(ctx, viewer, 'Delete', task);
    return ok(true);
  }),
  TransferRoomOwner: withViewer((viewer, request, _v, ctx) => {
    const task = liveTask(viewer.tenant, request.roomId);
    const member = viewer.tenant.employees[request.memberId];
    if (!member || !live(member)) return failed('成員不存在', 'MEMBER_NOT_FOUND', false);
    const inRoom = (viewer.tenant.members[task.id] ?? []).filter(live);
    if (!inRoom.some((m) => m.memberId === member.id)) return failed('新負責人不是任務成員', 'MEMBER_NOT_IN_ROOM', false);
    const previous = task.ownerId;
    for (const m of inRoom) m.privilege = m.memberId === member.id ? 'Owner' : m.privilege === 'Owner' ? 'Member' : m.privilege;
    Object.assign(task, { ownerId: member.accountId, updateTime: nextMark(viewer.ws) });
    pushLater(ctx.state, accountsOfTenant(ctx.state.workspace, viewer.tenantId), envelopes.ownerTransfer({ tenantId: viewer.tenantId, roomId: task.id, memberId: member.id, ownerId: previous }));
    return ok(true);
  }),
  GetTodoList: withViewer((viewer, request) =>
    ok(((page) => ({ ...page, items: page.items.map(publicTodo) }))(cursorPage(viewer.ws, todosOf(viewer), { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize: 500 })))),
  GetTodo: withViewer((viewer, _request, variables) => ok(publicTodo(ownTodo(viewer, variables.id)))),
  CreateTodo: withViewer((viewer, request, _v, ctx) => {
    const title = typeof request.title === 'string' ? request.title.trim() : '';
    if (!title) refuse('Todo 內容不可為空', 'TODO_TITLE_REQUIRED');
    const mark = nextMark(viewer.ws);
    const todo = {
      id: newId(viewer.ws, 'todo'), accountId: viewer.accountId, title, remindTime: Number(request.remindTime) || null, roomId: request.roomId ?? null,
      messageId: request.messageId ?? null, status: 'Progress', createTime: mark, updateTime: mark,
    };
    viewer.tenant.todos[todo.id] = todo;
    announceTodo(ctx, viewer, 'Add', todo);
    return ok(publicTodo(todo));
  }),
  UpdateTodo: withViewer((viewer, request, _v, ctx) => {
    const todo = ownTodo(viewer, request.id);
    if (request.title !== undefined) todo.title = String(request.title).trim();
    if (request.remindTime !== undefined) todo.remindTime = Number(request.remindTime) || null;
    if (request.roomId !== undefined) todo.roomId = request.roomId;
    if (request.status === 'Done' || request.status === 'Progress') todo.status = request.status;
    todo.updateTime = nextMark(viewer.ws);
    announceTodo(ctx, viewer, 'Update', todo);
    return ok(true);
  }),
  CompleteTodo: withViewer((viewer, _request, variables, ctx) => {
    const todo = ownTodo(viewer, variables.id);
    Object.assign(todo, { status: 'Done', updateTime: nextMark(viewer.ws) });
    announceTodo(ctx, viewer, 'Complete', todo);
    return ok(true);
  }),
  DeleteTodo: withViewer((viewer, _request, variables, ctx) => {
    const todo = ownTodo(viewer, variables.id);
    Object.assign(todo, { status: 'Delete', updateTime: nextMark(viewer.ws) });
    announceTodo(ctx, viewer, 'Delete', todo);
    return ok(true);
  }),
};
