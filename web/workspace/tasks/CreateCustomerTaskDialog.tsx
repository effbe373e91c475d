// A new task for a customer (the customer profile's entry): the task form in create mode with the
// customer's room as its source; the new task then opens on the tasks page. A failed creation keeps
// the dialog and what was typed.
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { useOptionalNavigate } from '@/workspace/frame/use-optional-navigate';
import { TaskFormDialog, type TaskFormResult } from './TaskFormDialog';
import { useTaskStore } from './task-store';

export interface TaskCustomer {
  id?: string;
  roomId: string;
  name?: string;
  avatar?: string;
  roomName?: string;
}

export function CreateCustomerTaskDialog({ open, customer, onOpenChange }: { open: boolean; customer: TaskCustomer; onOpenChange(open: boolean): void }) {
  const { t } = useTranslation('tasks');
  const navigate = useOptionalNavigate();
  const create = async (result: TaskFormResult) => {
    try {
      const task = await useTaskStore.getState().addTask({
        taskName: result.taskName,
        description: result.description,
        ...(result.dueDate ? { dueDate: result.dueDate } : {}),
        relatedChatRoomId: customer.roomId,
        customerRoomId: customer.roomId,
        ...(customer.id ? { customerId: customer.id } : {}),
        ...(customer.name ? { customerName: customer.name } : {}),
        ...(customer.avatar ? { customerAvatar: customer.avatar } : {}),
      });
      void navigate?.(`/tasks?taskId=${encodeURIComponent(task.id)}`);
    } catch (error) {
      toast.error((error instanceof Error && error.message) || t('chat:messageActions.createTaskFailed'));
      throw error;
    }
  };
  return <TaskFormDialog open={open} mode="create" sourceRoomName={customer.roomName ?? customer.name ?? ''} onOpenChange={onOpenChange} onSubmit={create} />;
}
