// GraphQL over HTTP: every document is parsed and validated against the schema before anything answers.
import { execute, getOperationAST, GraphQLError, parse, validate } from 'graphql';
import { failed, ok } from './demo.mjs';
import { issueToken, record, takeFault, tokenOf, tokenStatus, waitIfHeld } from './state.mjs';

/** Root fields a client asks for before it holds a login. */
const PUBLIC_FIELDS = new Set([
  'requestLoginOtp', 'requestQrCodeLogin', 'loginWithOtp', 'loginWithQRcode', 'loginWithThird', 'loginWithAutoKova', 'checkVersion',
  'tokenCheck',
]);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const errorBody = (messages) => ({ errors: messages.map((message) => ({ message })) });

function rootValueFor(schema, state, operationName, context) {
  const root = {};
  const fields = { ...schema.getQueryType().getFields(), ...schema.getMutationType().getFields() };
  for (const fieldName of Object.keys(fields)) {
    const byField = fieldName.charAt(0).toUpperCase() + fieldName.slice(1);
    root[fieldName] = (args) => {
      if (context.expired) return failed('token expired', 'TOKEN_EXPIRED');
      for (const name of [operationName, byField, fieldName]) {
        if (state.overrides.has(name)) return state.overrides.get(name);
      }
      if (fieldName === 'tokenCheck') return ok(context.tokenStatus === 'valid');
      const handlers = state.scenario.handlers;
      const handler = handlers[operationName] ?? handlers[byField] ?? handlers[fieldName];
      return handler ? handler(args, context) : ok(null);
    };
  }
  return root;
}

/**
 * Answers one GraphQL request. `files` maps object paths ("variables.input.file") to uploaded file records,
 * already placed into the variables by the multipart reader.
 */
export async function handleGraphql(state, schema, { body, headers, files = [] }) {
  if (!body || typeof body.query !== 'string') return { status: 400, json: errorBody(['Must provide query string.']) };
  let document;
  try {
    document = parse(body.query);
  } catch (error) {
    record(state, { kind: 'graphql', rejected: 'syntax', error: error.message, headers });
    return { status: 400, json: errorBody([error.message]) };
  }
  const problems = validate(schema, document);
  if (problems.length > 0) {
    record(state, { kind: 'graphql', rejected: 'validation', errors: problems.map((p) => p.message), headers });
    return { status: 400, json: errorBody(problems.map((p) => p.message)) };
  }
  const operation = getOperationAST(document, body.operationName ?? undefined);
  if (!operation) return { status: 400, json: errorBody([`Unknown operation named "${body.operationName}".`]) };
  const rootFields = operation.selectionSet.selections.filter((s) => s.kind === 'Field').map((s) => s.name.value);
  const operationName = operation.name?.value ?? rootFields[0] ?? '';
  const variables = body.variables ?? {};
  record(state, { kind: 'graphql', operationName, operation: operation.operation, variables, headers, files });

  const fault = takeFault(state, { operationName, variables });
  if (fault?.delayMs) await sleep(fault.delayMs);
  await waitIfHeld(state, operationName);
  if (fault?.status) return { status: fault.status, raw: fault.body ?? '', contentType: fault.contentType ?? 'application/json' };
  if (fault?.envelope) return { status: 200, json: { data: Object.fromEntries(rootFields.map((field) => [field, fault.envelope])) } };

  const token = tokenOf(headers);
  const status = tokenStatus(state, token);
  const context = { headers, state, token, tokenStatus: status, expired: false, issueToken: () => issueToken(state) };
  const isPublic = rootFields.every((field) => PUBLIC_FIELDS.has(field));
  if (!isPublic && status !== 'valid') {
    if (status === 'revoked' && state.revokedAnswer === 'envelope') context.expired = true;
    else return { status: 401, json: errorBody(['Unauthorized']) };
  }
  try {
    const result = await execute({
      schema,
      document,
      operationName: body.operationName ?? undefined,
      variableValues: variables,
      rootValue: rootValueFor(schema, state, operationName, context),
    });
    return { status: 200, json: result };
  } catch (error) {
    const message = error instanceof GraphQLError ? error.message : String(error);
    return { status: 500, json: errorBody([message]) };
  }
}
