import {
  Kind,
  OperationTypeNode,
  parse,
  parseType,
  print,
  type ArgumentNode,
  type DocumentNode,
  type OperationDefinitionNode,
  type SelectionSetNode,
  type VariableDefinitionNode,
} from 'graphql';

export interface OperationRecord {
  operationName: string;
  document: DocumentNode;
  query: string;
}

/** Variable name → its GraphQL type, or [type, argument name] when the root field's argument is named otherwise. */
export type VariableTable = Record<string, string | [string, string]>;

export interface OperationSpec {
  operationName: string;
  kind: OperationTypeNode;
  variables: VariableTable;
  selection: string;
}

export const query = (operationName: string, variables: VariableTable, selection: string): OperationSpec => ({
  operationName,
  kind: OperationTypeNode.QUERY,
  variables,
  selection,
});

export const mutation = (operationName: string, variables: VariableTable, selection: string): OperationSpec => ({
  operationName,
  kind: OperationTypeNode.MUTATION,
  variables,
  selection,
});

export function defineOperation(operationName: string, document: DocumentNode): OperationRecord {
  return { operationName, document, query: print(document) };
}

export function defineOperationFromText(operationName: string, text: string): OperationRecord {
  return { operationName, document: parse(text), query: text };
}

function selectionSet(selection: string): SelectionSetNode {
  const [definition] = parse(`{${selection}}`, { noLocation: true }).definitions;
  return (definition as OperationDefinitionNode).selectionSet;
}

const name = (value: string) => ({ kind: Kind.NAME, value }) as const;

/** One operation with a single root field: the operation name with a lower-case first letter. */
export function operationDefinition(spec: OperationSpec): OperationDefinitionNode {
  const entries = Object.entries(spec.variables).map(([variable, entry]) => {
    const [type, argument] = typeof entry === 'string' ? [entry, variable] : entry;
    return { variable, type, argument };
  });
  const variableDefinitions: VariableDefinitionNode[] = entries.map(({ variable, type }) => ({
    kind: Kind.VARIABLE_DEFINITION,
    variable: { kind: Kind.VARIABLE, name: name(variable) },
    type: parseType(type, { noLocation: true }),
  }));
  const args: ArgumentNode[] = entries.map(({ variable, argument }) => ({
    kind: Kind.ARGUMENT,
    name: name(argument),
    value: { kind: Kind.VARIABLE, name: name(variable) },
  }));
  const rootField = spec.operationName.charAt(0).toLowerCase() + spec.operationName.slice(1);
  return {
    kind: Kind.OPERATION_DEFINITION,
    operation: spec.kind,
    name: name(spec.operationName),
    variableDefinitions,
    selectionSet: {
      kind: Kind.SELECTION_SET,
      selections: [{ kind: Kind.FIELD, name: name(rootField), arguments: args, selectionSet: selectionSet(spec.selection) }],
    },
  };
}

export type Registry<K extends string> = Readonly<Record<K, OperationRecord>>;

/**
 * A registry from caller keys to operation records. With `sharedDocument` every operation of the registry is
 * printed into one document text and each record selects its own operation from it by name.
 */
export function defineRegistry<K extends string>(
  specs: Record<K, OperationSpec>,
  options: { sharedDocument?: boolean } = {},
): Registry<K> {
  const keys = Object.keys(specs) as K[];
  const definitions = keys.map((key) => operationDefinition(specs[key]));
  const registry = {} as Record<K, OperationRecord>;
  if (options.sharedDocument) {
    const text = print({ kind: Kind.DOCUMENT, definitions });
    keys.forEach((key) => (registry[key] = defineOperationFromText(specs[key].operationName, text)));
  } else {
    keys.forEach((key, i) => {
      registry[key] = defineOperation(specs[key].operationName, { kind: Kind.DOCUMENT, definitions: [definitions[i]] });
    });
  }
  return Object.freeze(registry);
}
