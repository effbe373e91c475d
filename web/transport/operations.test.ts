import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { buildSchema, Kind, parse, validate, type OperationDefinitionNode } from 'graphql';
import { describe, expect, test } from 'vitest';
import { allOperations, crmOperations, messageOperations, registries } from './operations';

// The development backend's schema, written on its own: a document that does not fit it fails here.
const schema = buildSchema(readFileSync(resolve(__dirname, '../../tests/fake-backend/schema.graphql'), 'utf8'));

function definitionOf(record: { document: { definitions: readonly unknown[] }; operationName: string }) {
  return (record.document.definitions as OperationDefinitionNode[]).find((d) => d.name?.value === record.operationName)!;
}

interface Selecting {
  name?: { value: string };
  selectionSet?: { selections: readonly Selecting[] };
}

/** The field names selected at a path below the root field. */
function fieldsAt(op: Parameters<typeof definitionOf>[0], path: readonly string[]): string[] {
  let node = definitionOf(op).selectionSet.selections[0] as Selecting;
  for (const key of path) node = node.selectionSet!.selections.find((s) => s.name?.value === key)!;
  return node.selectionSet!.selections.map((s) => s.name!.value);
}

describe('operation catalogue', () => {
  test('holds 176 operations with distinct names, each parsing and validating against the backend schema', () => {
    const ops = allOperations();
    expect(ops).toHaveLength(176);
    expect(new Set(ops.map((o) => o.operationName)).size).toBe(176);
    for (const op of ops) {
      const document = parse(op.query);
      expect(validate(schema, document), op.operationName).toEqual([]);
      expect(definitionOf(op), op.operationName).toBeDefined();
    }
  }, 60_000);

  test.each([
    ['authOperations', 18], ['channelOperations', 11], ['chatRoomOperations', 11], ['messageOperations', 10],
    ['crmOperations', 9], ['todoOperations', 6], ['businessOperations', 6], ['tenantOperations', 78],
    ['nuboOperations', 1], ['versionOperations', 1], ['callSiteOperations', 25],
  ] as const)('%s holds %i operations', (name, count) => {
    expect(Object.keys(registries[name])).toHaveLength(count);
  });

  test('the chat room documents share one text holding every chat room operation', () => {
    const texts = new Set(Object.values(registries.chatRoomOperations).map((o) => o.query));
    expect(texts.size).toBe(1);
    expect(parse([...texts][0]).definitions).toHaveLength(11);
  });

  test.each([
    ['TenantContactDetail declares only request', crmOperations.tenantContactDetail, ['request']],
    ['RequestLoginOtp passes its own variable as request', registries.authOperations.requestLoginOtp, ['requestLoginOtpRequest2']],
    ['CompleteBusiness passes its id variable as id', registries.businessOperations.completeTask, ['completeBusinessId']],
    ['DeleteTodo takes id and roomId', registries.todoOperations.deleteTodo, ['id', 'roomId']],
    ['CheckVersion takes nothing', registries.versionOperations.checkVersion, []],
  ])('%s', (_name, op, variables) => {
    expect(definitionOf(op).variableDefinitions?.map((v) => v.variable.name.value)).toEqual(variables);
  });

  test.each([
    ['getLessThanSquenceMessages', messageOperations.getLessThanSquenceMessages, ['data', 'items']],
    ['getMoreThanSquenceMessages', messageOperations.getMoreThanSquenceMessages, ['data', 'items']],
    ['getBetweenSquenceMessages', messageOperations.getBetweenSquenceMessages, ['data', 'items']],
    ['FindMessage', messageOperations.findMessage, ['data']],
    ['SendMessage', messageOperations.sendMessage, ['data']],
    ['ReplyMessage', messageOperations.replyMessage, ['data']],
  ] as const)('%s asks for the fields of the message batch items', (_name, op, path) => {
    const batchItems = fieldsAt(messageOperations.roomsMessageBatch, ['data', 'items']);
    expect(batchItems).toContain('content');
    expect(fieldsAt(op, path)).toEqual(batchItems);
  });

  test('every root field is the operation name with a lower-case first letter', () => {
    for (const op of allOperations()) {
      const root = definitionOf(op).selectionSet.selections[0];
      expect(root.kind).toBe(Kind.FIELD);
      const name = (root as { name: { value: string } }).name.value;
      expect(name).toBe(op.operationName.charAt(0).toLowerCase() + op.operationName.slice(1));
    }
  });
});
