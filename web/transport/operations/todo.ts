import { defineRegistry, mutation, query } from './define';

export const todoOperationSpecs = {
  listTodos: query('GetTodoList', { request: 'TodoListRequest' }, 'code data {items {id title remindTime roomId messageId status createTime updateTime} count refreshTime hasNextPage} msg status success timeCost'),
  getTodo: query('GetTodo', { id: 'String!' }, 'code data {id title remindTime roomId messageId status createTime updateTime} msg status success timeCost'),
  createTodo: mutation('CreateTodo', { request: 'CreateTodoRequest!' }, 'code data {id title remindTime roomId messageId status createTime updateTime} msg status success timeCost'),
  updateTodo: mutation('UpdateTodo', { request: 'UpdateTodoRequest!' }, 'code data msg status success timeCost'),
  completeTodo: mutation('CompleteTodo', { id: 'String!' }, 'code data msg status success timeCost'),
  deleteTodo: mutation('DeleteTodo', { id: 'String!', roomId: 'String' }, 'code data msg status success timeCost'),
};

export const todoOperations = defineRegistry(todoOperationSpecs);
