import { describe, expect, test } from 'vitest';
import { conversationOf } from './tenant-conversation';

const T = Date.UTC(2026, 0, 2, 3, 4, 5);

describe('a stored tenant conversation', () => {
  test.each([
    ['a bare row takes the defaults', { id: 'c1', customer: 'Ann' }, {
      id: 'c1', customer: 'Ann', avatar: '', channel: 'line', lastMessage: '', timestamp: '', unread: 0, type: 'ai', tags: [], isAlert: false, messages: [],
    }],
    ['a full row keeps every column, related tasks read as JSON', {
      id: 'c2', customer: 'Bob', avatar: 'a.png', channel: 'facebook', last_message: 'hi', timestamp: T, unread: 3, type: 'human', status: 'serving',
      tags: '["vip","new"]', is_alert: 1, wait_time: 40, customer_id: 'cust-2', related_tasks: '[{"id":"task-1","name":"Refund"}]',
    }, {
      id: 'c2', customer: 'Bob', avatar: 'a.png', channel: 'facebook', lastMessage: 'hi', timestamp: new Date(T).toISOString(), unread: 3, type: 'human',
      status: 'serving', tags: ['vip', 'new'], isAlert: true, waitTime: 40, customerId: 'cust-2', relatedTasks: [{ id: 'task-1', name: 'Refund' }], messages: [],
    }],
    ['broken JSON leaves tags empty and related tasks out', { id: 'c3', customer: 'C', tags: '[oops', related_tasks: '{' }, {
      id: 'c3', customer: 'C', avatar: '', channel: 'line', lastMessage: '', timestamp: '', unread: 0, type: 'ai', tags: [], isAlert: false, messages: [],
    }],
  ])('%s', (_name, row, expected) => {
    expect(conversationOf(row, [])).toEqual(expected);
  });

  test.each([
    ['a bare message is an unread customer line', { id: 'm1' }, { id: 'm1', type: 'customer', content: '', timestamp: '', isRead: false }],
    ['a full message keeps sender, read state and its AI context', {
      id: 'm2', type: 'agent', sender: 'Ann', avatar: 'b.png', content: 'hello', timestamp: T, is_read: 1, ai_context: '{"intent":"refund","score":0.9}',
    }, {
      id: 'm2', type: 'agent', sender: 'Ann', avatar: 'b.png', content: 'hello', timestamp: new Date(T).toISOString(), isRead: true,
      aiContext: { intent: 'refund', score: 0.9 },
    }],
    ['an AI context that is no JSON is left out', { id: 'm3', is_read: 0, ai_context: 'not json' }, { id: 'm3', type: 'customer', content: '', timestamp: '', isRead: false }],
  ])('%s', (_name, message, expected) => {
    expect(conversationOf({ id: 'c', customer: 'x' }, [message]).messages).toEqual([expected]);
  });
});
